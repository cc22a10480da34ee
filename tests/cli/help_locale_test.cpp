// --help in the locale's letters: the text with its diacritics under a UTF-8 locale, the same
// text in ASCII otherwise, each of the ten letters as the table CCDSZ writes it.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_options.h"
#include "support/temp_tree.h"
#include "support/vlm_process.h"

namespace velmora::cli {
namespace {

// The ten letters and how the text without letters writes each (as the table CCDSZ does).
const std::vector<std::pair<std::string, char>> kTenLetters{
    {"Č", 'C'}, {"č", 'c'}, {"Ć", 'C'}, {"ć", 'c'}, {"Đ", 'D'},
    {"đ", 'd'}, {"Š", 'S'}, {"š", 's'}, {"Ž", 'Z'}, {"ž", 'z'}};

// The text's characters, each as its UTF-8 bytes.
std::vector<std::string> Characters(std::string_view text) {
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        while (i + length < text.size() &&
               (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) {
            ++length;
        }
        characters.emplace_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

// Under a locale that is not UTF-8 the help is ASCII, and it is the same text: each of the ten
// letters written as the table CCDSZ writes it, every other character as it is, so that every
// column stays where it was.
TEST(HelpText, WithoutLettersIsAsciiAndTheSameTextLetterForLetter) {
    for (const char c : HelpText())
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "a byte above ASCII in the plain help";
    const std::vector<std::string> plain = Characters(HelpText());
    const std::vector<std::string> letters = Characters(HelpTextWithLetters());
    ASSERT_EQ(plain.size(), letters.size());
    int changed = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (plain[i] == letters[i])
            continue;
        ++changed;
        bool one_of_ten = false;
        for (const auto& [letter, ascii] : kTenLetters)
            one_of_ten = one_of_ten || (letters[i] == letter && plain[i] == std::string(1, ascii));
        EXPECT_TRUE(one_of_ten) << letters[i] << " -> " << plain[i] << " at character " << i;
    }
    EXPECT_GT(changed, 50);
}

// A word in ASCII lower case, its letters as CCDSZ writes them, or with "dj" for đ.
std::string Plain(const std::string& word, bool dj) {
    std::string plain;
    for (const std::string& c : Characters(word)) {
        std::string written = c;
        for (const auto& [letter, ascii] : kTenLetters) {
            if (c == letter)
                written = (dj && (ascii == 'd' || ascii == 'D')) ? std::string{ascii, 'j'}
                                                                 : std::string(1, ascii);
        }
        for (char& w : written)
            w = static_cast<char>(std::tolower(static_cast<unsigned char>(w)));
        plain += written;
    }
    return plain;
}

std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (const std::string& c : Characters(text)) {
        if (c.size() > 1 || std::isalpha(static_cast<unsigned char>(c[0])) != 0) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// Under a UTF-8 locale every word has its letters: none is written without them where the text
// writes it with them elsewhere, and none is one of the words that the help once wrote without
// them.
TEST(HelpText, WithLettersWritesEveryWordWithItsLetters) {
    const std::vector<std::string> words = Words(HelpTextWithLetters());
    std::set<std::string> lacking{
        "brojcana", "brojcane",  "izmedju",  "izmedu",    "sadrzavala", "vraca",
        "znacenja", "cita",      "greska",   "greske",    "inace",      "ispisi",
        "izadji",   "izadi",     "kvacica",  "kvacicama", "nacin",      "nista",
        "obraduje", "obradjuje", "pocetna",  "pocetne",   "pocetnoj",   "pocetnu",
        "pocinju",  "pogresna",  "preskoci", "sljedece",  "tocke",      "tocno",
        "trazenja", "trazenju",  "trazi",    "vise",      "zasticena",  "zastitu"};
    for (const std::string& word : words) {
        // A word with letters; the ten letters standing alone are no words.
        if (Characters(word).size() != word.size() && Characters(word).size() > 1) {
            lacking.insert(Plain(word, false));
            lacking.insert(Plain(word, true));
        }
    }
    for (const std::string& word : words) {
        if (Characters(word).size() == word.size()) {
            std::string lower = word;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            EXPECT_EQ(lacking.count(lower), 0u) << word << " is written without its letters";
        }
    }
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
