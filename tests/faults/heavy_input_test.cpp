// The heavy bad inputs: a single line of 100 MB, a sparse file of more than 2 GiB, 100,000
// files in one folder, a tree 1000 levels deep and a table file of 200 MB. Label "heavy": each
// needs seconds, and the sparse file needs memory and disk (skipped where they are short).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "fault_support.h"

namespace faults {
namespace {

// Reads /proc/meminfo as triples of key, number and unit and gives MemAvailable in bytes. A line
// without a unit would shift the triples and end the loop; the result is then 0, as it is when the
// file cannot be read, and the caller skips its test.
long long AvailableMemory() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    long long kib = 0;
    std::string unit;
    while (in >> key >> kib >> unit) {
        if (key == "MemAvailable:")
            return kib * 1024;
    }
    return 0;
}

// Bytes a process without privileges may still write on the file system that holds path. A failed
// statvfs gives 0, which makes the caller skip too.
long long FreeDisk(const std::string& path) {
    struct statvfs fs {};
    if (::statvfs(path.c_str(), &fs) != 0)
        return 0;
    return static_cast<long long>(fs.f_bavail) * static_cast<long long>(fs.f_frsize);
}

TEST(HeavyInputTest, SingleLineOfHundredMegabytesWithoutCr) {
    TempDir dir;
    std::string line;
    line.reserve(100u << 20);
    // Each repeat ends with a bare LF, so the whole text holds no CR and counts as one line.
    const std::string unit = "abc charset=windows-1250 " + kLettersCp1250 + " xyz\n";
    while (line.size() < (100u << 20))
        line += unit;
    WriteFile(dir / "line.htm", line);
    const RunResult run = RunVlm(In(dir.path()));
    ASSERT_EQ(run.exit_code, 0) << run.Describe();
    // No CR: one piece, converted whole, and the CR LF of its end added.
    const std::string expected = DefaultConversion(line) + "\r\n";
    const std::string got = ReadFile(dir / "line.htm");
    // Compared as a bool, because a failing EXPECT_EQ would print both texts of 100 MB.
    EXPECT_TRUE(got == expected) << got.size() << " bytes, expected " << expected.size();
    EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
    ReportRow("a single line of 100 MB without CR", 1, BytesLost(got, {expected}));
}

TEST(HeavyInputTest, SparseFileOfMoreThanTwoGigabytes) {
    TempDir dir;
    // Offset of the tail: 2147483648 + 4096 = 2147487744, past what a signed 32-bit number can
    // hold.
    constexpr long long kHole = (1LL << 31) + 4096;
    if (AvailableMemory() < (10LL << 30) || FreeDisk(dir.path()) < (6LL << 30)) {
        GTEST_SKIP() << "needs 10 GiB of free memory and 6 GiB of free disk (the file is read "
                        "whole and written back densely)";
    }
    // The head is the only part that ends with CR LF. The zeros of the hole and the tail after
    // them form one last line of more than 2 GiB.
    const std::string head = "<meta charset=windows-1250>\r\n" + kLettersCp1250 + "\r\n";
    const std::string tail = kLettersCp1250 + " end";
    const std::string path = dir / "sparse.htm";
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
        // Nothing is written between the head and this offset, so the range takes no data blocks
        // where the file system supports holes, and it reads back as zeros.
        ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), kHole), static_cast<ssize_t>(tail.size()));
        ::close(fd);
    }
    RunSpec request = In(dir.path());
    request.timeout_seconds = 600;
    const RunResult run = RunVlm(request);
    ASSERT_FALSE(run.timed_out);
    // A refusal is allowed, a crash is not: a run ended by a signal, for instance for lack of
    // memory, fails here.
    ASSERT_EQ(run.term_signal, 0) << run.Describe();

    // Either converted exactly, or refused with a message and left as it was.
    const bool converted = run.exit_code == 0;
    if (!converted) {
        EXPECT_FALSE(run.err.empty()) << "a refusal says why";
    }
    const std::string new_head = DefaultConversion(head);
    const std::string new_tail = DefaultConversion(tail) + "\r\n";
    const std::string& want_head = converted ? new_head : head;
    const std::string& want_tail = converted ? new_tail : tail;
    // The zeros between head and tail number kHole - head.size() and stay as they are, so only the
    // two ends change the size. If the new head were 2 bytes shorter, the tail would start at
    // kHole - 2.
    const long long want_size =
        converted ? static_cast<long long>(kHole - head.size() + new_head.size() + new_tail.size())
                  : kHole + static_cast<long long>(tail.size());
    std::ifstream in(path, std::ios::binary);
    std::string chunk(64u << 20, '\0');
    long long at = 0;
    long long wrong = 0;
    const long long tail_at = want_size - static_cast<long long>(want_tail.size());
    // The file is checked in chunks of 64 MiB instead of being held whole. The last, short read
    // sets the stream's fail state, but gcount() still gives its bytes, so they are compared
    // before the loop ends.
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const long long n = in.gcount();
        for (long long i = 0; i < n; ++i, ++at) {
            char want = '\0';
            if (at < static_cast<long long>(want_head.size()))
                want = want_head[static_cast<std::size_t>(at)];
            else if (at >= tail_at)
                want = want_tail[static_cast<std::size_t>(at - tail_at)];
            wrong += chunk[static_cast<std::size_t>(i)] != want;
        }
    }
    EXPECT_EQ(at, want_size) << run.Describe();
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
    std::printf("the sparse file was %s (%.1f s)\n", converted ? "converted" : "refused",
                run.seconds);
    // Bytes lost are those that differ plus those missing at the end.
    ReportRow(std::string("sparse file of 2 GiB + 4 KiB (") +
                  (converted ? "converted exactly" : "refused, untouched") + ")",
              1, wrong + (at < want_size ? want_size - at : 0));
}

TEST(HeavyInputTest, HundredThousandFilesInOneFolder) {
    TempDir dir;
    const std::string text = "<meta charset=windows-1250>\r\n" + kLettersCp1250 + "\r\n";
    // Files are made relative to this descriptor, so the folder's path is not resolved again for
    // each of the 100,000 names.
    const int folder = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    for (int i = 0; i < 100000; ++i) {
        const std::string name = "f" + std::to_string(i) + ".htm";
        const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
    }
    ::close(folder);
    RunSpec request = In(dir.path());
    request.timeout_seconds = 300;
    const RunResult run = RunVlm(request);
    ASSERT_EQ(run.exit_code, 0) << run.Describe().substr(0, 2000);
    EXPECT_EQ(FileRows(run.out).size(), 100000u);
    const Snapshot after = TakeSnapshot(dir.path());
    // The snapshot includes hidden files, so a leftover temporary file would raise this count.
    EXPECT_EQ(after.size(), 100000u) << "no temporary file left, nothing added";
    long long lost = 0;
    int wrong = 0;
    for (const auto& [path, bytes] : after) {
        if (bytes != DefaultConversion(text)) {
            ++wrong;
            lost += BytesLost(bytes, {DefaultConversion(text)});
        }
    }
    EXPECT_EQ(wrong, 0);
    ReportRow("100,000 files in one folder", 1, lost);
}

TEST(HeavyInputTest, ThousandLevelsDeep) {
    TempDir dir;
    const std::string text = SampleText(300, 44);
    // The full path of the deepest page is the root's plus 1000 times "/d" (2000 bytes) and
    // "/x.htm" (6 bytes).
    MakeDeepTree(dir.path(), "d", 1000, text);
    const RunResult run = RunVlm(In(dir.path(), {"-R"}));
    ASSERT_EQ(run.exit_code, 0) << run.Describe();
    EXPECT_EQ(FileRows(run.out).size(), 1000u);
    const Snapshot after = TakeSnapshot(dir.path());
    EXPECT_EQ(after.size(), 1000u);
    for (const auto& [path, bytes] : after)
        ASSERT_EQ(bytes, DefaultConversion(text)) << path;
    // Depth first: the deepest folder comes first.
    std::string deepest = dir.path();
    for (int level = 0; level < 1000; ++level)
        deepest += "/d";
    EXPECT_EQ(RowPath(FileRows(run.out).front()), deepest + "/x.htm");
    // The zero is fixed: the ASSERT_EQ in the loop above leaves the test before this row if a
    // page's bytes differ.
    ReportRow("tree 1000 levels deep (-R)", 1, 0);
}

TEST(HeavyInputTest, HugeTableFile) {
    TempDir dir;
    // 200 MB without a marker: read and ignored; then 40 MB of entry lines, more than 32767.
    std::string plain;
    // 998 letters and CR LF make 1000 bytes, so the loop stops after 209,716 lines, at 209,716,000
    // bytes.
    const std::string line = std::string(998, 'q') + "\r\n";
    while (plain.size() < (200u << 20))
        plain += line;
    WriteFile(dir / "vlm.cfg", plain);
    RunResult run = RunVlm(In(dir.path(), {"--list-tables"}));
    EXPECT_EQ(run.exit_code, 0) << run.Describe().substr(0, 2000);

    std::string entries = "___Start\r\n";
    // An entry line takes 9 bytes, so filling 40 MiB after the 10 bytes of the marker line takes
    // 4,660,337 of them, far above the limit of 32767.
    while (entries.size() < (40u << 20))
        entries += "abc;def\r\n";
    WriteFile(dir / "vlm.cfg", entries);
    WriteFile(dir / "p.htm", "x\r\n");
    run = RunVlm(In(dir.path()));
    EXPECT_EQ(run.exit_code, 3) << run.Describe().substr(0, 2000);
    // The message has to name the limit, so that this refusal is told apart from another one with
    // exit code 3.
    EXPECT_NE(run.err.find("32767"), std::string::npos) << run.Describe().substr(0, 2000);
    EXPECT_EQ(ReadFile(dir / "p.htm"), "x\r\n");
    ReportRow("vlm.cfg of 200 MB without markers; of 40 MB with 4.6 million entry lines", 2, 0);
}

}  // namespace
}  // namespace faults
