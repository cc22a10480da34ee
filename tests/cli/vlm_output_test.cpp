// A standard output that takes no rows (a reader that went away, a full disk) stops the run
// before it changes a file it could not record: a message, exit 3, every file as it was and no
// temporary file left, with files prepared ahead too.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/temp_tree.h"
#include "support/vlm_process.h"

namespace velmora::cli_test {
namespace {

using velmora::testing::OutputFiles;
using velmora::testing::StartVlm;
using velmora::testing::TakeExitStatus;
using velmora::testing::TemporaryFilesUnder;
using velmora::testing::TempTree;
using velmora::testing::VlmLaunch;
using velmora::testing::VlmOutput;

// Where standard output goes: a pipe nobody reads, a full disk, or nowhere (closed, vlm >&-).
enum class Sink { kClosedPipe, kFullDevice, kClosed };

// vlm run to its end with its standard output on the sink.
VlmOutput RunInto(Sink sink, const VlmLaunch& launch) {
    int out = -1;
    if (sink == Sink::kClosedPipe) {
        int ends[2];
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        ::close(ends[0]);  // nobody reads: every write finds the pipe closed
        out = ends[1];
    } else {
        out = ::open(sink == Sink::kFullDevice ? "/dev/full" : "/dev/null", O_WRONLY | O_CLOEXEC);
        EXPECT_GE(out, 0);
    }
    OutputFiles files;
    const pid_t pid = StartVlm(launch, out, files.err_fd(), {}, [sink] {
        if (sink == Sink::kClosed)
            ::close(1);
    });
    ::close(out);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    VlmOutput result;
    TakeExitStatus(result, status);
    files.Collect(result);
    return result;
}

TEST(VlmOutput, ARefusedRowStopsTheRunBeforeItsFirstFile) {
    struct Case {
        Sink sink;
        std::vector<std::string> args;
        const char* refusal;  // how the message names the cause
        const char* label;
    };
    const Case cases[] = {
        {Sink::kClosedPipe, {"-R"}, "Drugi kraj cijevi je zatvoren", "closed pipe"},
        {Sink::kClosedPipe,
         {"-R", "--ahead", "2"},
         "Drugi kraj cijevi je zatvoren",
         "closed pipe, --ahead 2"},
        {Sink::kFullDevice, {"-R"}, "Disk je pun", "/dev/full"},
        {Sink::kFullDevice, {"-R", "--ahead", "2"}, "Disk je pun", "/dev/full, --ahead 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempTree tree;
        const std::string old_text = "\x8A\x9A\r\n";
        std::vector<std::string> files;
        for (int f = 0; f < 3; ++f) {
            for (int i = 0; i < 8; ++i) {
                files.push_back("d" + std::to_string(f) + "/p" + std::to_string(i) + ".htm");
                tree.Write(files.back(), old_text);
            }
        }
        VlmLaunch launch;
        launch.args = c.args;
        launch.cwd = tree.root();
        launch.timeout_seconds = 120;
        const VlmOutput result = RunInto(c.sink, launch);

        EXPECT_EQ(result.term_signal, 0) << result.Describe();
        EXPECT_EQ(result.exit_code, 3) << result.Describe();
        EXPECT_EQ(result.err, std::string("vlm: redovi loga ne mogu se ispisati na standardni "
                                          "izlaz (") +
                                  c.refusal + "); rad je zaustavljen\n");
        for (const std::string& file : files)
            EXPECT_EQ(tree.Read(file), old_text) << file;
        EXPECT_EQ(TemporaryFilesUnder(tree.root()), std::vector<std::string>{});
    }
}

// What vlm writes on standard output besides the rows of a run (the help, the version, the
// tables, the detection, a filtered text), and the rows themselves: with standard output closed
// vlm says so and ends with 3 before it touches anything, and so it does where a write fails
// (a full disk). A run with -q writes nothing there and goes on.
struct WriteOutCase {
    const char* label;
    Sink sink;
    std::vector<std::string> args;
    const char* message;  // on standard error; nullptr: the run is done, exit 0
};

constexpr const char* kClosedMessage =
    "vlm: standardni izlaz je zatvoren; ništa nije ispisano ni promijenjeno\n";
constexpr const char* kClosedRunMessage =
    "vlm: standardni izlaz je zatvoren; ništa nije ispisano ni promijenjeno (rad bez redova loga "
    "na standardnom izlazu: -q)\n";
constexpr const char* kFullMessage = "vlm: ispis na standardni izlaz nije uspio (Disk je pun)\n";

class VlmWriteOut : public ::testing::TestWithParam<WriteOutCase> {};

TEST_P(VlmWriteOut, WhatCannotBeWrittenEndsWithThreeAndAMessage) {
    const WriteOutCase& c = GetParam();
    TempTree tree;
    const std::string old_text = "\x8A\x9A\r\n";
    tree.Write("a.htm", old_text);
    tree.Write("d/b.htm", old_text);
    VlmLaunch launch;
    launch.args = c.args;
    launch.cwd = tree.root();
    launch.null_input = true;
    launch.timeout_seconds = 120;
    const VlmOutput result = RunInto(c.sink, launch);

    EXPECT_EQ(result.term_signal, 0) << result.Describe();
    if (c.message == nullptr) {
        EXPECT_EQ(result.exit_code, 0) << result.Describe();
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(tree.Read("a.htm"), "\xA9\xB9\r\n");
        EXPECT_EQ(tree.Read("d/b.htm"), "\xA9\xB9\r\n");
        return;
    }
    EXPECT_EQ(result.exit_code, 3) << result.Describe();
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(tree.Read("a.htm"), old_text);
    EXPECT_EQ(tree.Read("d/b.htm"), old_text);
    EXPECT_EQ(TemporaryFilesUnder(tree.root()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, VlmWriteOut,
    ::testing::Values(
        WriteOutCase{"closed, a run", Sink::kClosed, {"-R"}, kClosedRunMessage},
        WriteOutCase{"closed, a check run", Sink::kClosed, {"-n", "-R"}, kClosedRunMessage},
        WriteOutCase{"closed, a quiet run", Sink::kClosed, {"-q", "-R"}, nullptr},
        WriteOutCase{"closed, the standard input", Sink::kClosed, {"-"}, kClosedMessage},
        WriteOutCase{"closed, help", Sink::kClosed, {"--help"}, kClosedMessage},
        WriteOutCase{"closed, version", Sink::kClosed, {"--version"}, kClosedMessage},
        WriteOutCase{"closed, tables", Sink::kClosed, {"--list-tables"}, kClosedMessage},
        WriteOutCase{"closed, detect", Sink::kClosed, {"--detect", "-R"}, kClosedMessage},
        WriteOutCase{"full, help", Sink::kFullDevice, {"--help"}, kFullMessage},
        WriteOutCase{"full, version", Sink::kFullDevice, {"-V"}, kFullMessage},
        WriteOutCase{"full, tables", Sink::kFullDevice, {"--list-tables=tab"}, kFullMessage},
        WriteOutCase{"full, detect", Sink::kFullDevice, {"--detect", "-R"}, kFullMessage},
        WriteOutCase{"full, a quiet run", Sink::kFullDevice, {"-q", "-R"}, nullptr}),
    velmora::testing::ByLabel{});

}  // namespace
}  // namespace velmora::cli_test
