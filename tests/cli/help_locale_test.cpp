// --help in the locale's letters: the text with its diacritics under a UTF-8 locale, the plain
// text otherwise; the two differ only in the words of the table.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_options.h"
#include "support/temp_tree.h"
#include "support/vlm_process.h"

namespace velmora::cli {
namespace {

// The text cut into words (ASCII letters and bytes from 0x80) and what lies between them.
std::vector<std::string> Tokens(std::string_view text) {
    std::vector<std::string> tokens;
    const auto in_word = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte | 0x20) >= 'a' && (byte | 0x20) <= 'z' ? true : byte >= 0x80;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = i + 1;
        while (end < text.size() && in_word(text[end]) == in_word(text[i]))
            ++end;
        tokens.emplace_back(text.substr(i, end - i));
        i = end;
    }
    return tokens;
}

TEST(HelpText, WithLettersDiffersOnlyInTheWordsOfTheTableAndEachOfThemIsUsed) {
    const std::vector<std::string> plain = Tokens(HelpText());
    const std::vector<std::string> letters = Tokens(HelpTextWithLetters());
    ASSERT_EQ(plain.size(), letters.size());
    std::vector<bool> used(HelpLetterWords().size(), false);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (plain[i] == letters[i]) {
            for (const auto& [without, with] : HelpLetterWords())
                EXPECT_NE(plain[i], without) << "left without its letters";
            continue;
        }
        bool listed = false;
        for (std::size_t w = 0; w < HelpLetterWords().size(); ++w) {
            if (plain[i] == HelpLetterWords()[w].first &&
                letters[i] == HelpLetterWords()[w].second) {
                listed = used[w] = true;
            }
        }
        EXPECT_TRUE(listed) << plain[i] << " -> " << letters[i];
    }
    for (std::size_t w = 0; w < used.size(); ++w)
        EXPECT_TRUE(used[w]) << HelpLetterWords()[w].first;
    // The same letters, one character for one: the columns stay where they were.
    EXPECT_EQ(HelpTextWithLetters().find("u početnoj mapi"), HelpText().find("u pocetnoj mapi"));
}

TEST(LocaleIsUtf8, TheCodesetFirstThenTheFirstVariableThatIsSet) {
    struct Case {
        const char* codeset;
        const char* lc_all;
        const char* lc_ctype;
        const char* lang;
        bool utf8;
    };
    const std::vector<Case> cases{
        {"UTF-8", nullptr, nullptr, nullptr, true},
        {"ANSI_X3.4-1968", nullptr, nullptr, nullptr, false},
        {nullptr, nullptr, nullptr, "hr_HR.UTF-8", true},
        {nullptr, nullptr, nullptr, "C.utf8", true},
        {nullptr, nullptr, nullptr, "hr_HR.ISO-8859-2", false},
        {nullptr, "C", nullptr, "hr_HR.UTF-8", false},
        {nullptr, "", "hr_HR.UTF-8", "C", true},
        {nullptr, nullptr, "", "en_US.utf-8", true},
        {nullptr, nullptr, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LocaleIsUtf8(c.codeset, c.lc_all, c.lc_ctype, c.lang), c.utf8)
            << (c.codeset ? c.codeset : "-") << " " << (c.lc_all ? c.lc_all : "-") << " "
            << (c.lc_ctype ? c.lc_ctype : "-") << " " << (c.lang ? c.lang : "-");
    }
}

TEST(VlmHelpInLocale, GivesTheTextOfTheLocale) {
    struct Case {
        std::vector<std::string> environment;
        const std::string* text;
    };
    const std::vector<Case> cases{
        {{"LC_ALL=", "LC_CTYPE=", "LANG=C"}, &HelpText()},
        {{"LC_ALL=", "LC_CTYPE=", "LANG=C.UTF-8"}, &HelpTextWithLetters()},
        // A UTF-8 locale that may not be installed still names its codeset.
        {{"LC_ALL=", "LC_CTYPE=", "LANG=hr_HR.UTF-8"}, &HelpTextWithLetters()},
        {{"LC_ALL=C", "LANG=C.UTF-8"}, &HelpText()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.environment));
        velmora::testing::TempTree tree;
        velmora::testing::VlmLaunch launch;
        launch.args = {"--help"};
        launch.cwd = tree.root();
        launch.environment = c.environment;
        const velmora::testing::VlmOutput result = velmora::testing::RunVlm(launch);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.out, *c.text);
    }
}

}  // namespace
}  // namespace velmora::cli
