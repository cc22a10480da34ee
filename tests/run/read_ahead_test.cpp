// Files prepared ahead by workers against the walk doing every file itself: for the same tree
// and the same user actions at the same moments, the host sees the same calls in the same order
// (pauses, questions, counters, log rows) and the files end with the same bytes.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>

#include "run/run_controller.h"
#include "scripted_host.h"
#include "tables/selection.h"
#include "temp_tree.h"

namespace velmora::testing {
namespace {

// One walk over a fresh tree, with or without files prepared ahead.
struct Outcome {
    std::vector<std::string> calls;
    std::vector<std::string> log;
    std::vector<std::string> byte_counts;
    std::vector<std::string> messages;
    std::vector<std::string> files;   // name and bytes, in name order
    std::vector<std::string> hidden;  // hidden names left in the folders
    long long prepared = 0;           // files put in place from what a worker prepared
};

// The tree: 40 pages of the kind the walk meets, of every size that matters (one piece, many
// pieces, larger than a worker takes), with tags, letters and the charset declaration.
void MakeTree(const TempTree& tree) {
    std::mt19937 random(1250);
    const char* const kWords[] = {"<b>",      "</b>",     "<meta charset=windows-1250>",
                                  "\x8A\x9A", "\x8E\x9E", "\xC8\xE8",
                                  "text ",    "\r\n",     "<p>",
                                  "word"};
    const std::size_t kSizes[] = {0, 30, 900, 15999, 16000, 16001, 40000, 70000, 1200000};
    for (int i = 0; i < 40; ++i) {
        const std::size_t size = kSizes[static_cast<std::size_t>(i) % std::size(kSizes)];
        std::string text;
        while (text.size() < size)
            text += kWords[random() % std::size(kWords)];
        text.resize(size);
        char name[16];
        std::snprintf(name, sizeof name, "p%02d.htm", i);
        tree.Write(name, text);
    }
    tree.Write("Sub/s.htm", "<b>\x8A</b>\r\n");
}

using Script = std::function<void(ScriptedHost&, const TempTree&)>;

Outcome Walk(bool read_ahead, const Script& script) {
    TempTree tree;
    MakeTree(tree);
    TableState tables;
    ScriptedHost host;
    RunController run{host, tables};
    run.set_read_ahead(read_ahead);
    host.controller = &run;
    const DefaultSelection defaults = SelectDefaultTables(tables, true);
    host.options.old_table_name = "Windows CP-1250";
    host.options.new_table_name = "ISO 8859-2";
    host.options.search_text = defaults.search_text;
    host.options.replace_text = defaults.replace_text;
    host.options.mask = "*.htm";
    host.options.start_folder = tree.root();
    host.options.include_subfolders = true;
    script(host, tree);
    run.Run();

    Outcome out;
    out.prepared = run.files_prepared_ahead();
    // Paths differ between the two trees only by their root.
    auto strip_root = [&](std::string text) {
        for (std::size_t at; (at = text.find(tree.root())) != std::string::npos;)
            text.replace(at, tree.root().size(), "ROOT");
        return text;
    };
    for (const std::string& call : host.calls)
        out.calls.push_back(strip_root(call));
    for (const std::string& row : host.log)
        out.log.push_back(strip_root(row));
    out.byte_counts = host.byte_counts;
    for (const Shown& shown : host.messages)
        out.messages.push_back(strip_root(shown.text));
    for (const std::string& folder : {std::string(), std::string("Sub")}) {
        DIR* dir = ::opendir(tree.Path(folder).c_str());
        EXPECT_NE(dir, nullptr);
        std::vector<std::string> names;
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            if (name.front() == '.')
                out.hidden.push_back(name);
            else if (name.find(".htm") != std::string::npos)
                names.push_back(name);
        }
        ::closedir(dir);
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const std::string relative = folder.empty() ? name : folder + "/" + name;
            out.files.push_back(relative + ":" + tree.Read(relative));
        }
    }
    return out;
}

struct Case {
    const char* label;
    Script script;
};

class ReadAheadTest : public ::testing::TestWithParam<Case> {};

TEST_P(ReadAheadTest, ShowsAndWritesWhatTheWalkDoesAlone) {
    const Case& c = GetParam();
    const Outcome alone = Walk(false, c.script);
    const Outcome ahead = Walk(true, c.script);
    EXPECT_EQ(ahead.calls, alone.calls);
    EXPECT_EQ(ahead.log, alone.log);
    EXPECT_EQ(ahead.byte_counts, alone.byte_counts);
    EXPECT_EQ(ahead.messages, alone.messages);
    ASSERT_EQ(ahead.files.size(), alone.files.size());
    for (std::size_t i = 0; i < alone.files.size(); ++i)
        EXPECT_EQ(ahead.files[i], alone.files[i]) << "file " << i;
    EXPECT_TRUE(alone.hidden.empty());
    EXPECT_TRUE(ahead.hidden.empty()) << "a temporary file was left: " << ahead.hidden.front();
    EXPECT_EQ(alone.prepared, 0);
    if (std::string(c.label) == "defaults") {
        EXPECT_GT(ahead.prepared, 0) << "no file came from the workers";
    }
}

// Option reads and pauses are counted over the whole run; the numbers fall inside the root
// level's files, which come after Sub's single file.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, ReadAheadTest,
    ::testing::Values(Case{"defaults", [](ScriptedHost&, const TempTree&) {}},
                      Case{"tags stripped from a piece in the middle of a file on",
                           [](ScriptedHost& host, const TempTree&) {
                               host.at_option_read[40] = [&host] {
                                   host.options.strip_tags = true;
                               };
                           }},
                      Case{"conversion switched off and on again",
                           [](ScriptedHost& host, const TempTree&) {
                               host.at_option_read[25] = [&host] {
                                   host.options.convert_letters = false;
                                   host.options.search_replace = false;
                               };
                               host.at_option_read[60] = [&host] {
                                   host.options.convert_letters = true;
                                   host.options.search_replace = true;
                               };
                           }},
                      Case{"stopped at a pause between files",
                           [](ScriptedHost& host, const TempTree&) { host.StopAtPause(12); }},
                      Case{"stopped at a pause inside a file's cut",
                           [](ScriptedHost& host, const TempTree&) { host.StopAtPause(31); }},
                      Case{"a read-only file, answered Yes, then one answered No",
                           [](ScriptedHost& host, const TempTree& tree) {
                               ::chmod(tree.Path("p05.htm").c_str(), 0444);
                               ::chmod(tree.Path("p09.htm").c_str(), 0444);
                               host.answers = {Answer::kYes, Answer::kNo};
                           }},
                      Case{"a file rewritten by someone else before its turn",
                           [](ScriptedHost& host, const TempTree& tree) {
                               host.at_pause[8] = [&tree] {
                                   tree.Write("p10.htm", "<b>\x8A changed meanwhile</b>\r\n");
                               };
                           }},
                      Case{"a file made read-only before its turn",
                           [](ScriptedHost& host, const TempTree& tree) {
                               host.answers = {Answer::kNo};
                               host.at_pause[8] = [&tree] {
                                   ::chmod(tree.Path("p11.htm").c_str(), 0444);
                               };
                           }},
                      Case{"a file removed before its turn",
                           [](ScriptedHost& host, const TempTree& tree) {
                               host.at_pause[8] = [&tree] {
                                   std::remove(tree.Path("p12.htm").c_str());
                               };
                           }}),
    [](const ::testing::TestParamInfo<Case>& info) {
        std::string name;
        for (const char* p = info.param.label; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

}  // namespace
}  // namespace velmora::testing
