// The head of a write in place's journal: written and read back exactly, in both forms runs
// write, and nothing near them taken for one; the name a journal gets and the page it names.
#include <gtest/gtest.h>

#include <string>

#include "fs/in_place.h"
#include "fs/journal.h"

namespace velmora {
namespace {

// Sends one set of sample values through FormatJournalHead and ParseJournalHead and compares every
// field that comes back; the version 1 sample leaves both birth time fields at zero. The refusal
// tests mostly change one detail of a formatted head, so a failure points at a single rule of the
// parser. The name test needs no head: it makes a journal name for a page and recovers the start
// of the page's name from it.
JournalHead SampleHead(int version) {
    JournalHead head;
    head.version = version;
    head.inode = 1234567;
    head.born_seconds = version == 2 ? 1766000000 : 0;
    head.born_nanoseconds = version == 2 ? 123456789 : 0;
    head.old_size = 4321;
    head.old_hash = 0x0123456789abcdefull;
    head.new_size = 4319;
    head.new_hash = 0xfedcba9876543210ull;
    head.target = "stranica.htm";
    return head;
}

TEST(JournalHeadTest, ReadsBackWhatARunWrites) {
    for (const int version : {1, 2}) {
        SCOPED_TRACE("version " + std::to_string(version));
        const JournalHead written = SampleHead(version);
        const std::string head = FormatJournalHead(written);
        ASSERT_LE(head.size(), kLongestJournalHead);
        JournalHead read;
        std::size_t length = 0;
        // Old bytes follow the head directly, so the parser has to find the end of the head by
        // itself and report it in length.
        ASSERT_TRUE(ParseJournalHead(head + "old bytes", read, length));
        EXPECT_EQ(length, head.size());
        EXPECT_EQ(read.version, version);
        EXPECT_EQ(read.inode, written.inode);
        EXPECT_EQ(read.born_seconds, written.born_seconds);
        EXPECT_EQ(read.born_nanoseconds, written.born_nanoseconds);
        EXPECT_EQ(read.old_size, written.old_size);
        EXPECT_EQ(read.old_hash, written.old_hash);
        EXPECT_EQ(read.new_size, written.new_size);
        EXPECT_EQ(read.new_hash, written.new_hash);
        EXPECT_EQ(read.target, written.target);
    }
}

// Its length is known before its hashes: a run writes the old bytes behind it first.
TEST(JournalHeadTest, TheSecondFormHasOneLengthWhateverItsNumbers) {
    JournalHead small = SampleHead(2);
    JournalHead large = small;
    small.inode = 1;
    small.old_size = 0;
    small.old_hash = 0;
    // The largest signed 64-bit value has 19 digits against the one digit in small, so the two
    // heads are equally long only if the field is padded to a fixed width.
    large.inode = ~0ull >> 1;
    large.old_size = 99999999999ull;
    EXPECT_EQ(FormatJournalHead(small).size(), FormatJournalHead(large).size());
}

TEST(JournalHeadTest, TakesNothingNearTheForm) {
    const std::string head = FormatJournalHead(SampleHead(2));
    const auto parses = [](const std::string& text) {
        JournalHead read;
        std::size_t length = 0;
        return ParseJournalHead(text, read, length);
    };
    std::string changed = head;
    // The replacement is as long as what it replaces, so only the content can be refused, not the
    // size. Finding inode=0 relies on the zeros that pad 1234567 in the second form.
    changed.replace(changed.find("inode=0"), 7, "inode= ");
    EXPECT_FALSE(parses(changed)) << "a space for a digit";
    changed = head;
    changed.replace(changed.find("journal 2"), 9, "journal 3");
    EXPECT_FALSE(parses(changed)) << "another version";
    changed = head;
    // The name stranica.htm has 12 bytes; a stated 13 would reach one byte past it.
    changed.replace(changed.find("name=12:"), 8, "name=13:");
    EXPECT_FALSE(parses(changed)) << "a name length that is not its own";
    EXPECT_FALSE(parses(head.substr(0, head.size() - 1))) << "cut short";
    EXPECT_FALSE(parses(std::string(head.size(), '\0'))) << "a head that never came";
    JournalHead slash = SampleHead(2);
    slash.target = "../x.htm";
    EXPECT_FALSE(parses(FormatJournalHead(slash))) << "a name with a slash";
    changed = FormatJournalHead(SampleHead(1));
    // 1234567 becomes 01234567, the same value, so the refusal shows that a number has one
    // spelling only.
    changed.replace(changed.find("inode="), 6, "inode=0");
    EXPECT_FALSE(parses(changed)) << "a leading zero in the first form";
}

TEST(JournalNameTest, NamesItsPageAndHasTheFormOfAJournal) {
    for (const std::string& page : {std::string("a.htm"), std::string(179, 'b'),
                                    std::string(180, 'c'), std::string(250, 'd')}) {
        const std::string journal = JournalNameFor(page);
        EXPECT_TRUE(IsJournalName(journal)) << journal;
        bool whole = false;
        const std::string target = JournalTargetPrefix(journal, whole);
        EXPECT_EQ(target, page.substr(0, 180));
        // At exactly 180 bytes the name may be whole or the start of a longer one, and the
        // journal's name can't tell which: 179 counts as whole, 180 and 250 don't.
        EXPECT_EQ(whole, page.size() < 180) << page.size();
        EXPECT_NE(JournalNameFor(page), journal) << "random in its last characters";
    }
}

}  // namespace
}  // namespace velmora
