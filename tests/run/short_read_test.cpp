// A file whose read ends early (error 62): read once more with shortfall 4; ending early again,
// it is left as it was and the user is told. The reads of one chosen file are made to end at
// once by standing in for read(2) in this test program.
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "run_fixture.h"

namespace {

std::atomic<int> g_short_reads{0};
dev_t g_device = 0;
ino_t g_inode = 0;

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    if (g_short_reads.load() > 0) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_dev == g_device && st.st_ino == g_inode) {
            --g_short_reads;
            return 0;  // end of file before the first byte
        }
    }
    return ::syscall(SYS_read, fd, buffer, count);
}

namespace velmora::testing {
namespace {

using Rows = std::vector<std::string>;

class ShortReadTest : public RunFixture {
  protected:
    ShortReadTest() {
        // The fake read counts the reads of a.htm in the order one thread makes them: nothing is
        // read ahead on other threads.
        run.set_prepare_ahead(0);
        tree.Write("a.htm", kPage1250);
        tree.Write("b.htm", kPage1250);
        struct stat st {};
        ::stat(P("a.htm").c_str(), &st);
        g_device = st.st_dev;
        g_inode = st.st_ino;
    }
    ~ShortReadTest() override { g_short_reads = 0; }
};

TEST_F(ShortReadTest, OneShortReadIsReadAgainFromTheReadOnlyCheck) {
    ::chmod(P("a.htm").c_str(), 0444);
    host.answers = {Answer::kYes};
    g_short_reads = 1;
    const RunResult result = run.Run();
    EXPECT_EQ(g_short_reads.load(), 0);
    EXPECT_EQ(host.questions.size(), 1u);  // the attribute was cleared before the first read
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(tree.Read("a.htm"), kPageIso);  // every byte kept
    EXPECT_EQ(host.shown_files, (Rows{P("a.htm"), P("b.htm")}));
    EXPECT_EQ(host.file_counts, (Rows{"0", "1", "2"}));
    EXPECT_EQ(host.FileRows(), (Rows{ByteRow("a.htm"), ByteRow("b.htm")}));
    EXPECT_FALSE(result.level_ended_early);
}

TEST_F(ShortReadTest, TwoShortReadsLeaveTheFileAsItWasAndTellTheUser) {
    g_short_reads = 2;
    const RunResult result = run.Run();
    EXPECT_EQ(g_short_reads.load(), 0);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Datoteka \r\n\r\n" + P("a.htm") +
                                         " se mijenja tijekom čitanja i nije promijenjena.");
    EXPECT_EQ(host.messages[0].icon, MessageIcon::kError);
    EXPECT_EQ(host.messages[0].title, "Orva. - vlm");
    EXPECT_EQ(tree.Read("a.htm"), kPage1250);
    // The walk goes on with the next name.
    EXPECT_EQ(host.FileRows(), Rows{ByteRow("b.htm")});
    EXPECT_EQ(host.file_counts, (Rows{"0", "1", "2"}));
    EXPECT_TRUE(result.level_ended_early);
}

}  // namespace
}  // namespace velmora::testing
