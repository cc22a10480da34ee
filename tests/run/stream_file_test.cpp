// Large files converted as a stream against the same files read whole: a run over the same tree
// with every file streamed (in stretches of several lengths) gives the same bytes, rows,
// counters, questions, messages, pauses and option reads as a run that reads each file whole.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "run_fixture.h"

namespace velmora::testing {
namespace {

// A page of lines in Windows-1250 with its letters, the charset text in several letter cases,
// tags, and line ends of its style, of `size` bytes or a few more. The charset text falls
// anywhere, across the stretches of a stream too.
std::string MixedPage(std::mt19937& rng, std::size_t size, const std::string& line_end) {
    static const std::vector<std::string> parts = {
        "\x8A\x9A\x8E\x9E",
        "\xC8\xE8\xC6\xE6\xD0\xF0",
        "charset=windows-1250",
        "CHARSET=Windows-1250",
        "<b>podebljano</b>",
        " rije\xE8 ",
        "obi\xE8"
        "an tekst ",
        "<a href=\"x.htm\">",
        "\xA9\xB9\xAE\xBE",
    };
    std::string page = "<html><head><meta charset=windows-1250></head>" + line_end;
    while (page.size() < size) {
        const unsigned r = rng() % 100;
        if (r < 55)
            page += std::string(1 + rng() % 60, static_cast<char>('a' + rng() % 26));
        else if (r < 90)
            page += parts[rng() % parts.size()];
        else
            page += line_end;
    }
    return page;
}

// What a run shows and does, as a test compares it; paths relative to the tree's root.
struct Outcome {
    std::vector<std::string> log;
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    std::vector<std::string> file_counts;
    std::vector<std::string> byte_counts;
    int pumps = 0;
    int option_reads = 0;
    std::vector<std::string> bytes;  // of each file, in the order of the names
    std::vector<ino_t> inodes;
    std::vector<unsigned> modes;
    bool operator==(const Outcome&) const = default;
};

std::string Relative(std::string text, const std::string& root) {
    for (std::size_t at = text.find(root); at != std::string::npos; at = text.find(root, at))
        text.erase(at, root.size());
    return text;
}

// The job on which a run is compared.
struct Job {
    const char* name;
    bool dry_run = false;
    bool strip_tags = false;
    bool search_only = false;  // the search text without the letters
    const char* backup_suffix = "";
    bool table_check = false;  // files whose letters are surely in another table stay
};

class StreamRun {
  public:
    explicit StreamRun(const Job& job) {
        host.controller = &run;
        SetStartupDefaults(host, tables, tree.root());
        host.options.dry_run = job.dry_run;
        host.options.strip_tags = job.strip_tags;
        if (job.search_only)
            host.options.convert_letters = false;
        host.options.backup_suffix = job.backup_suffix;
        host.options.table_check = job.table_check;
    }

    Outcome RunOver(const std::vector<std::pair<std::string, std::string>>& files) {
        for (const auto& [name, bytes] : files) {
            tree.Write(name, bytes);
            // A read-only page, which the user lets be changed.
            if (name.rfind("ro-", 0) == 0)
                tree.SetReadOnly(name, true);
        }
        host.answers = {Answer::kYes};
        std::vector<ino_t> before;
        for (const auto& file : files)
            before.push_back(InodeOf(file.first));
        run.Run();
        Outcome outcome;
        const std::string& root = tree.root();
        for (const std::string& row : host.log)
            outcome.log.push_back(Relative(row, root));
        for (const Shown& shown : host.messages)
            outcome.messages.push_back(Relative(shown.text, root));
        for (const Shown& shown : host.questions)
            outcome.questions.push_back(Relative(shown.text, root));
        outcome.file_counts = host.file_counts;
        outcome.byte_counts = host.byte_counts;
        outcome.pumps = host.pumps;
        outcome.option_reads = host.option_reads;
        for (std::size_t i = 0; i < files.size(); ++i) {
            outcome.bytes.push_back(tree.Read(files[i].first));
            // Kept (1) or replaced (2): which, not the numbers themselves, is compared.
            outcome.inodes.push_back(InodeOf(files[i].first) == before[i] ? 1 : 2);
            outcome.modes.push_back(tree.Mode(files[i].first));
        }
        EXPECT_TRUE(TemporaryFilesUnder(root).empty());
        return outcome;
    }

    ino_t InodeOf(const std::string& name) const {
        struct stat st {};
        EXPECT_EQ(::lstat(tree.Path(name).c_str(), &st), 0) << name;
        return st.st_ino;
    }

    TempTree tree;
    TableState tables;
    ScriptedHost host;
    RunController run{host, tables};
};

// Pages of every line-end style and size around the piece length and the stretches, one that
// a run leaves as it is (already in ISO 8859-2 and ending with CR LF), an empty one and one
// without any line end.
std::vector<std::pair<std::string, std::string>> Pages(unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::pair<std::string, std::string>> pages;
    const char* ends[] = {"\r\n", "\r\n", "\n", "\r"};
    const std::size_t sizes[] = {0, 100, 15999, 16003, 32004, 70000, 250000};
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        const std::string end = ends[rng() % std::size(ends)];
        pages.push_back({"p" + std::to_string(i) + ".htm", MixedPage(rng, sizes[i], end)});
    }
    pages.push_back({"settled.htm", std::string(kPageIso) + std::string(40000, 'x') + "\r\n"});
    // Words in real UTF-8 all through, in quotation marks: the table check finds that the
    // job would change bytes of their sequences (9E, Windows-1250's ž, ends the "„"), by the
    // start of the file.
    std::string utf8;
    while (utf8.size() < 80000)
        utf8 +=
            "\xE2\x80\x9E\xC5\xA0uma\xE2\x80\x9C \xC5\xA1kola \xC5\xBDivot \xC5\xBE"
            "ena \xC4\x8D"
            "a\xC4\x8D"
            "a \xC4\x87"
            "evap \xC4\x91"
            "ak\r\n";
    pages.push_back({"utf8.htm", utf8});
    pages.push_back({"empty.htm", ""});
    pages.push_back({"ro-page.htm", MixedPage(rng, 40000, "\r\n")});
    pages.push_back({"one-line.htm", std::string(90000, 'z') + "\x8A"});
    return pages;
}

class StreamedAsWhole : public ::testing::TestWithParam<Job> {};

TEST_P(StreamedAsWhole, GivesWhatTheWholeFileGives) {
    const Job& job = GetParam();
    for (const unsigned seed : {1u, 2u, 3u}) {
        const auto pages = Pages(seed);
        StreamRun whole(job);
        whole.run.set_stream_limits(std::numeric_limits<std::size_t>::max(), 1);
        const Outcome expected = whole.RunOver(pages);
        ASSERT_FALSE(expected.log.empty());
        if (job.table_check) {
            // The check left the page in UTF-8 with its row.
            bool ruled_out = false;
            for (const std::string& row : expected.log)
                ruled_out =
                    ruled_out || row.rfind("/utf8.htm - nije promijenjena, slova nisu u", 0) == 0;
            EXPECT_TRUE(ruled_out);
        }
        for (const std::size_t chunk :
             {std::size_t{7}, std::size_t{4096}, std::size_t{16001}, std::size_t{100000}}) {
            StreamRun streamed(job);
            streamed.run.set_stream_limits(0, chunk);
            const Outcome outcome = streamed.RunOver(pages);
            EXPECT_EQ(outcome.log, expected.log)
                << job.name << " seed " << seed << " chunk " << chunk;
            EXPECT_EQ(outcome.messages, expected.messages) << job.name << " chunk " << chunk;
            EXPECT_EQ(outcome.questions, expected.questions) << job.name << " chunk " << chunk;
            EXPECT_EQ(outcome.file_counts, expected.file_counts) << job.name << " chunk " << chunk;
            EXPECT_EQ(outcome.byte_counts, expected.byte_counts) << job.name << " chunk " << chunk;
            EXPECT_EQ(outcome.pumps, expected.pumps) << job.name << " chunk " << chunk;
            EXPECT_EQ(outcome.option_reads, expected.option_reads)
                << job.name << " chunk " << chunk;
            EXPECT_EQ(outcome.inodes, expected.inodes) << job.name << " chunk " << chunk;
            EXPECT_EQ(outcome.modes, expected.modes) << job.name << " chunk " << chunk;
            for (std::size_t i = 0; i < pages.size(); ++i)
                EXPECT_TRUE(outcome.bytes[i] == expected.bytes[i])
                    << job.name << " seed " << seed << " chunk " << chunk << ": " << pages[i].first;
        }
    }
}

// The pauses of a run over the pages, from the whole run: a stop at each of a spread of them.
TEST(StreamedStop, AStopAtAnyPauseLeavesWhatTheWholeFileLeaves) {
    const auto pages = Pages(4);
    int pauses = 0;
    {
        StreamRun whole(Job{"default"});
        whole.run.set_stream_limits(std::numeric_limits<std::size_t>::max(), 1);
        pauses = whole.RunOver(pages).pumps;
    }
    ASSERT_GT(pauses, 20);
    for (int stop_at = 1; stop_at <= pauses; stop_at += 3) {
        StreamRun whole(Job{"default"});
        whole.run.set_stream_limits(std::numeric_limits<std::size_t>::max(), 1);
        whole.host.StopAtPause(stop_at);
        const Outcome expected = whole.RunOver(pages);
        StreamRun streamed(Job{"default"});
        streamed.run.set_stream_limits(0, 4096);
        streamed.host.StopAtPause(stop_at);
        const Outcome outcome = streamed.RunOver(pages);
        // The file under way when the stop came keeps its old bytes and adds nothing to the
        // counter: the stream may have shown a count for its first stretches meanwhile.
        EXPECT_EQ(outcome.log, expected.log) << "stop at pause " << stop_at;
        EXPECT_EQ(outcome.bytes, expected.bytes) << "stop at pause " << stop_at;
        EXPECT_EQ(outcome.inodes, expected.inodes) << "stop at pause " << stop_at;
        EXPECT_EQ(outcome.file_counts, expected.file_counts) << "stop at pause " << stop_at;
        EXPECT_EQ(outcome.pumps, expected.pumps) << "stop at pause " << stop_at;
        ASSERT_FALSE(outcome.byte_counts.empty());
        ASSERT_FALSE(expected.byte_counts.empty());
        EXPECT_EQ(outcome.byte_counts.back(), expected.byte_counts.back())
            << "stop at pause " << stop_at;
    }
}

// Options changed at a pause in the middle of a file's cut: every piece of the file follows the
// options after the pause, as when the file is read whole (the stream starts the file again,
// whole).
TEST(StreamedOptions, ChangedAtAPauseHalfWayThroughAFileTakeTheWholeFile) {
    std::mt19937 rng(5);
    const std::vector<std::pair<std::string, std::string>> pages = {
        {"a.htm", MixedPage(rng, 200000, "\r\n")}, {"b.htm", MixedPage(rng, 90000, "\r\n")}};
    for (const int pause : {3, 6, 9, 14}) {
        Outcome runs[2];
        for (int streamed = 0; streamed < 2; ++streamed) {
            StreamRun run(Job{"default"});
            if (streamed)
                run.run.set_stream_limits(0, 4096);
            else
                run.run.set_stream_limits(std::numeric_limits<std::size_t>::max(), 1);
            run.host.at_pause[pause] = [&run] { run.host.options.strip_tags = true; };
            runs[streamed] = run.RunOver(pages);
        }
        EXPECT_EQ(runs[1].log, runs[0].log) << "pause " << pause;
        EXPECT_EQ(runs[1].bytes, runs[0].bytes) << "pause " << pause;
        EXPECT_EQ(runs[1].file_counts, runs[0].file_counts) << "pause " << pause;
        EXPECT_EQ(runs[1].byte_counts.back(), runs[0].byte_counts.back()) << "pause " << pause;
        // The pauses up to 9 fall in the cut of a.htm: all of it loses its tags.
        if (pause <= 9) {
            EXPECT_EQ(runs[1].bytes[0].find("<b>"), std::string::npos) << "pause " << pause;
        }
        EXPECT_EQ(runs[1].bytes[1].find("<b>"), std::string::npos) << "pause " << pause;
    }
}

INSTANTIATE_TEST_SUITE_P(Jobs, StreamedAsWhole,
                         ::testing::Values(Job{"default"}, Job{"check run", true},
                                           Job{"tags stripped", false, true},
                                           Job{"search text only", false, false, true},
                                           Job{"backups", false, false, false, ".bak"},
                                           Job{"table check", false, false, false, "", true}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

}  // namespace
}  // namespace velmora::testing
