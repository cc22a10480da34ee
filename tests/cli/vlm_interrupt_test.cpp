// Ctrl-C (SIGINT), SIGTERM and SIGHUP stop a run at its next pause: totals written, exit 128 and
// the signal's number, every file holding either its old or its complete new bytes, and no
// temporary file left, also of the files prepared ahead.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "expected_rows.h"
#include "support/temp_tree.h"
#include "support/vlm_process.h"

namespace velmora::cli_test {
namespace {

using velmora::testing::TemporaryFilesUnder;
using velmora::testing::TempTree;
using velmora::testing::VlmLaunch;
using velmora::testing::VlmOutput;
using velmora::testing::VlmProcess;

// A file of 40 lines of 998 characters with CR LF: three pieces, letters in every line.
std::string BigFile(char filler) {
    std::string line(990, filler);
    line += "\x8A\x9A\x8E\x9E\xC8\xE8\xC6\xE6\r\n";
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += line;
    return text;
}

std::string Converted(std::string text) {
    for (char& c : text) {
        switch (static_cast<unsigned char>(c)) {
            case 0x8A:
                c = '\xA9';
                break;
            case 0x9A:
                c = '\xB9';
                break;
            case 0x8E:
                c = '\xAE';
                break;
            case 0x9E:
                c = '\xBE';
                break;
            default:
                break;
        }
    }
    return text;
}

std::size_t Find(const std::vector<std::string>& rows, const std::string& row) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == row)
            return i;
    }
    return rows.size();
}

// A signal that stops the run, with the exit status it gives.
struct StopSignal {
    int signal;
    int exit_code;
    const char* name;
};

constexpr StopSignal kStopSignals[] = {
    {SIGINT, 130, "SIGINT"}, {SIGTERM, 143, "SIGTERM"}, {SIGHUP, 129, "SIGHUP"}};

std::string SignalName(const ::testing::TestParamInfo<StopSignal>& info) {
    return info.param.name;
}

class VlmStopSignal : public ::testing::TestWithParam<StopSignal> {};

INSTANTIATE_TEST_SUITE_P(VlmInterrupt, VlmStopSignal, ::testing::ValuesIn(kStopSignals),
                         SignalName);

TEST_P(VlmStopSignal, StopsAtTheNextPauseWritesTheTotalsAndExits) {
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "with --ahead 2" : "without --ahead");
        TempTree tree;
        constexpr int kFolders = 20;
        constexpr int kFilesPerFolder = 20;
        // Long folder names make long rows (below).
        const std::string long_name(120, 'm');
        const std::string old_text = BigFile('a');
        const std::string new_text = Converted(old_text);
        std::vector<std::string> files;
        for (int f = 0; f < kFolders; ++f) {
            for (int i = 0; i < kFilesPerFolder; ++i) {
                files.push_back("dir" + std::to_string(f) + long_name + "/file" +
                                std::to_string(i) + ".htm");
                tree.Write(files.back(), old_text);
            }
        }

        // Standard output is a pipe of one page that the test stops reading after the read that
        // brought the first file row. Until the signal, vlm can then have written at most what
        // the reads took (the header, a part of the first row and at most a page) and a page
        // more, however late the test reads or signals. The rows come a batch of 128 files at a
        // time, and with 400 files the walk shows the first batch's rows before its last file;
        // those rows alone fill more than three pages, so vlm is still in its walk, blocked in a
        // write, when the signal comes.
        constexpr std::size_t kPipeBytes = 4096;
        constexpr std::size_t kFirstBatchFiles = 128;
        std::size_t shortest_row = std::string::npos;
        for (const std::string& file : files) {
            shortest_row = std::min(
                shortest_row,
                (tree.Path(file) + " - " + std::to_string(new_text.size()) + " Byte\n").size());
        }
        ASSERT_GT(kFirstBatchFiles * shortest_row, 3 * kPipeBytes);
        const std::vector<std::string> args =
            ahead ? std::vector<std::string>{"-R", "--ahead", "2"} : std::vector<std::string>{"-R"};
        VlmProcess process(VlmLaunch{args, tree.root(), false, {}, static_cast<int>(kPipeBytes)});
        ASSERT_TRUE(process.ReadUntil([&](const VlmOutput& output) {
            return output.out.find(tree.root() + "/dir") != std::string::npos;
        }));
        process.Signal(GetParam().signal);
        const VlmOutput result = process.Finish();

        EXPECT_EQ(result.term_signal, 0);
        EXPECT_EQ(result.exit_code, GetParam().exit_code) << result.err;
        EXPECT_EQ(TemporaryFilesUnder(tree.root()), std::vector<std::string>{});
        EXPECT_EQ(result.err, "");

        const std::vector<std::string> rows = result.Rows();
        ASSERT_GE(rows.size(), 9u);
        EXPECT_EQ(std::vector<std::string>(rows.end() - 4, rows.end()),
                  (std::vector<std::string>{kRule, rows[rows.size() - 3], kRule, ""}));
        const std::string totals = rows[rows.size() - 3];
        ASSERT_EQ(totals.rfind("UKUPNO: ", 0), 0u) << totals;
        const long long counted = std::stoll(totals.substr(8));

        std::size_t converted = 0;
        for (const std::string& file : files) {
            const std::string now = tree.Read(file);
            const std::string row =
                tree.Path(file) + " - " + std::to_string(new_text.size()) + " Byte";
            if (now == new_text) {
                ++converted;
                EXPECT_LT(Find(rows, row), rows.size()) << file << " was converted but not logged";
            } else {
                EXPECT_EQ(now, old_text) << file << " holds neither its old nor its new bytes";
                EXPECT_EQ(Find(rows, row), rows.size()) << file;
            }
        }
        EXPECT_GE(converted, 1u);
        EXPECT_LT(converted, files.size());
        // Every file counted was converted, except at most the one being cut when it stopped.
        EXPECT_GE(counted, static_cast<long long>(converted));
        EXPECT_LE(counted, static_cast<long long>(converted) + 1);
    }
}

TEST_P(VlmStopSignal, AtAQuestionOnTheTerminalItClosesTheQuestionAndStopsTheRun) {
    TempTree tree;
    const std::string old_text = "\x8A\r\n";
    for (const char* file : {"m.htm", "S/a.htm", "S/r.htm", "S/z.htm", "T/t.htm"})
        tree.Write(file, old_text);
    tree.SetReadOnly("S/r.htm", true);

    // T is walked first, then S, where the question about r.htm waits for an answer.
    VlmProcess process(VlmLaunch{{"-R"}, tree.root(), true, {}, 0});
    ASSERT_TRUE(process.ReadUntil([](const VlmOutput& output) {
        return output.terminal.find("(d/n/o): ") != std::string::npos;
    }));
    process.Signal(GetParam().signal);
    const VlmOutput result = process.Finish();

    EXPECT_EQ(result.term_signal, 0);
    EXPECT_EQ(result.exit_code, GetParam().exit_code) << result.err;
    EXPECT_EQ(tree.Read("T/t.htm"), "\xA9\r\n");
    EXPECT_EQ(tree.Read("S/a.htm"), "\xA9\r\n");
    for (const char* file : {"S/r.htm", "S/z.htm", "m.htm"})
        EXPECT_EQ(tree.Read(file), old_text) << file;
    EXPECT_EQ(result.Rows(),
              RunRows(kDefaultHeader,
                      {tree.Path("T/t.htm") + " - 3 Byte", tree.Path("S/a.htm") + " - 3 Byte"},
                      "UKUPNO: 3 datoteke =   6 Byte"));
}

}  // namespace
}  // namespace velmora::cli_test
