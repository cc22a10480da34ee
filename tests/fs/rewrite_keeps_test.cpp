// What a rewrite keeps of a file besides its bytes: owner, group, mode with its set-ID bits,
// extended attributes and access lists, its other names; and whose bytes it never replaces.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/platform_error.h"
#include "fs/file_read.h"
#include "fs/folder_ref.h"
#include "fs/rewrite.h"
#include "support/ordinary_user.h"
#include "support/temp_tree.h"
#include "support/whole_file.h"

namespace velmora {
namespace {

using testing::TempTree;

struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

std::optional<std::string> Attribute(const std::string& path, const char* name) {
    char value[512];
    const ssize_t size = ::lgetxattr(path.c_str(), name, value, sizeof value);
    if (size < 0)
        return std::nullopt;
    return std::string(value, static_cast<std::size_t>(size));
}

// An access list in the system's own form: the owner rw, user 1234 r, the group nothing, the
// mask r, others nothing.
std::string AccessList(std::uint16_t group_perm, std::uint16_t user_perm) {
    std::string acl;
    const auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            acl += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    const auto put16 = [&](std::uint16_t v) {
        acl += static_cast<char>(v & 0xFF);
        acl += static_cast<char>(v >> 8);
    };
    const auto entry = [&](std::uint16_t tag, std::uint16_t perm, std::uint32_t id) {
        put16(tag);
        put16(perm);
        put32(id);
    };
    put32(2);                             // version
    entry(0x01, 6, 0xFFFFFFFF);           // owner
    entry(0x02, user_perm, 1234);         // one more user
    entry(0x04, group_perm, 0xFFFFFFFF);  // the owning group
    entry(0x10, 4, 0xFFFFFFFF);           // the mask
    entry(0x20, 0, 0xFFFFFFFF);           // others
    return acl;
}

// The file read and rewritten the way the walk does it.
void Rewrite(const TempTree& tree, const std::string& name, const std::string& text) {
    const FolderRef folder = FolderRef::Open(tree.root());
    FileIdentity identity;
    UniqueFd read_file;
    ReadFileTextIn(folder, name, 0, &identity, &read_file);
    RewritePiecesIn(folder, name, {text}, identity, std::move(read_file));
}

// The error the rewrite fails with, or 0.
int RewriteError(const TempTree& tree, const std::string& name, const std::string& text,
                 std::string* description = nullptr) {
    try {
        Rewrite(tree, name, text);
    } catch (const PlatformError& error) {
        if (description != nullptr)
            *description = error.description();
        return error.number();
    }
    return 0;
}

TEST(RewriteKeepsTest, EveryNameOfAFileWithHardLinksTakesTheNewBytesInPlace) {
    TempTree tree;
    tree.Write("page.htm", "old\r\n");
    ASSERT_EQ(::link(tree.Path("page.htm").c_str(), tree.Path("other.htm").c_str()), 0);
    const ino_t inode = StatOf(tree.Path("page.htm")).st_ino;
    Rewrite(tree, "page.htm", "new");
    EXPECT_EQ(tree.Read("page.htm"), "new\r\n");
    EXPECT_EQ(tree.Read("other.htm"), "new\r\n") << "the other name kept the old bytes";
    EXPECT_EQ(StatOf(tree.Path("page.htm")).st_ino, inode);
    EXPECT_EQ(StatOf(tree.Path("page.htm")).st_nlink, 2u);
    EXPECT_TRUE(testing::TemporaryFilesUnder(tree.root()).empty());
    EXPECT_EQ(tree.EntryCount(), 2u) << "no journal is left";
}

TEST(RewriteKeepsTest, ExtendedAttributesAndTheAccessListPassOnAndNoneIsInherited) {
    TempTree tree;
    tree.Write("page.htm", "old\r\n");
    tree.Write("plain.htm", "old\r\n");
    const std::string page = tree.Path("page.htm");
    if (::lsetxattr(page.c_str(), "user.velmora", "abc", 3, 0) != 0)
        GTEST_SKIP() << "the file system of TMPDIR takes no extended attributes";
    // The group may not read the page, though its mode bits alone would let it.
    const std::string acl = AccessList(0, 4);
    if (::lsetxattr(page.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "the file system of TMPDIR takes no access lists";
    const mode_t mode = StatOf(page).st_mode & 07777;
    // A default list on the folder, which a new file there inherits: a rewrite must not.
    const std::string folder_default = AccessList(6, 6);
    ASSERT_EQ(::lsetxattr(tree.root().c_str(), "system.posix_acl_default", folder_default.data(),
                          folder_default.size(), 0),
              0);
    Rewrite(tree, "page.htm", "new");
    Rewrite(tree, "plain.htm", "new");
    EXPECT_EQ(tree.Read("page.htm"), "new\r\n");
    EXPECT_EQ(Attribute(page, "user.velmora"), std::optional<std::string>("abc"));
    EXPECT_EQ(Attribute(page, "system.posix_acl_access"), std::optional<std::string>(acl));
    EXPECT_EQ(StatOf(page).st_mode & 07777, mode);
    EXPECT_EQ(Attribute(tree.Path("plain.htm"), "system.posix_acl_access"), std::nullopt)
        << "the rewrite gave the page the folder's default list";
    EXPECT_EQ(StatOf(tree.Path("plain.htm")).st_mode & 07777, 0644u);
}

TEST(RewriteKeepsTest, OwnerGroupAndSetIdBitsStayWhereTheRunnerMayKeepThem) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to other users";
    TempTree tree;
    for (const mode_t mode : {06755u, 02775u, 04700u, 0640u}) {
        SCOPED_TRACE(mode);
        tree.Write("tool.htm", "old\r\n");
        ASSERT_EQ(::chown(tree.Path("tool.htm").c_str(), 1234, 2345), 0);
        ASSERT_EQ(::chmod(tree.Path("tool.htm").c_str(), mode), 0);
        const ino_t inode = StatOf(tree.Path("tool.htm")).st_ino;
        Rewrite(tree, "tool.htm", "new");
        const struct stat st = StatOf(tree.Path("tool.htm"));
        EXPECT_EQ(tree.Read("tool.htm"), "new\r\n");
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 2345u);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_NE(st.st_ino, inode) << "root keeps everything through the rename";
    }
}

// A site shared by a group: the page belongs to another member, and the runner may write it
// but not give a file to its owner. It is written in place, and keeps its owner and group.
TEST(RewriteKeepsTest, APageOfAnotherOwnerIsWrittenInPlaceOrLeftWithAMessage) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to other users";
    TempTree tree;
    ASSERT_EQ(::chmod(tree.root().c_str(), 0777), 0);
    tree.Write("shared.htm", "old\r\n");
    tree.Write("closed.htm", "old\r\n");
    tree.Write("tool.htm", "old\r\n");
    for (const char* name : {"shared.htm", "closed.htm", "tool.htm"})
        ASSERT_EQ(::chown(tree.Path(name).c_str(), 1234, 2345), 0);
    ASSERT_EQ(::chmod(tree.Path("shared.htm").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(tree.Path("closed.htm").c_str(), 0644), 0);
    ASSERT_EQ(::chmod(tree.Path("tool.htm").c_str(), 04777), 0);
    const ino_t inode = StatOf(tree.Path("shared.htm")).st_ino;
    std::string closed_message;
    std::string tool_message;
    int closed = 0;
    int tool = 0;
    {
        testing::OrdinaryUser user({});
        Rewrite(tree, "shared.htm", "new");
        closed = RewriteError(tree, "closed.htm", "new", &closed_message);
        tool = RewriteError(tree, "tool.htm", "new", &tool_message);
    }
    const struct stat st = StatOf(tree.Path("shared.htm"));
    EXPECT_EQ(tree.Read("shared.htm"), "new\r\n");
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 2345u);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(st.st_ino, inode);
    // Not writable by the runner: a rename would have stolen it; it stays as it was.
    EXPECT_EQ(closed, kErrFileKept);
    EXPECT_NE(closed_message.find("ne može pisati"), std::string::npos) << closed_message;
    EXPECT_EQ(tree.Read("closed.htm"), "old\r\n");
    EXPECT_EQ(StatOf(tree.Path("closed.htm")).st_uid, 1234u);
    // A write in place by the runner would drop the set-user-ID bit.
    EXPECT_EQ(tool, kErrFileKept);
    EXPECT_NE(tool_message.find("set-user-ID"), std::string::npos) << tool_message;
    EXPECT_EQ(tree.Read("tool.htm"), "old\r\n");
    EXPECT_EQ(StatOf(tree.Path("tool.htm")).st_mode & 07777, 04777u);
    EXPECT_EQ(tree.EntryCount(), 3u) << "no temporary file and no journal is left";
}

// Another program's writer: one that holds the file open for writing, one that opens it after
// the new bytes were made, and one that wrote and closed it meanwhile. None loses a byte.
TEST(RewriteKeepsTest, AFileAnotherProgramWritesKeepsItsBytesWithAMessage) {
    TempTree tree;
    struct Case {
        const char* label;
        bool before_prepare;  // the writer comes before the new bytes are made, else after
        bool keep_open;       // the writer keeps the file open, else it appends and closes
    };
    for (const Case c : {Case{"held open for writing", true, true},
                         Case{"opened for writing meanwhile", false, true},
                         Case{"appended to meanwhile", false, false}}) {
        SCOPED_TRACE(c.label);
        tree.Write("page.htm", "old\r\n");
        const FolderRef folder = FolderRef::Open(tree.root());
        FileIdentity identity;
        UniqueFd read_file;
        ReadFileTextIn(folder, "page.htm", 0, &identity, &read_file);
        UniqueFd writer;
        const auto write = [&] {
            writer = UniqueFd(::open(tree.Path("page.htm").c_str(), O_WRONLY | O_APPEND));
            ASSERT_TRUE(writer);
            if (!c.keep_open) {
                ASSERT_EQ(::write(writer.get(), "more\r\n", 6), 6);
                writer.Reset();
            }
        };
        if (c.before_prepare)
            write();
        PreparedRewrite prepared =
            PrepareRewriteIn(folder, "page.htm", {"new\r\n"}, identity, read_file.get());
        ASSERT_FALSE(prepared.in_place());
        if (!c.before_prepare)
            write();
        try {
            CommitPreparedIn(folder, "page.htm", std::move(prepared), identity, read_file,
                             RewriteContext());
            ADD_FAILURE() << "replaced behind the writer's back";
        } catch (const PlatformError& error) {
            EXPECT_EQ(error.number(), kErrFileKept) << error.description();
            EXPECT_NE(error.description().find("drugi program"), std::string::npos);
        }
        if (writer) {
            ASSERT_EQ(::write(writer.get(), "more\r\n", 6), 6);
        }
        writer.Reset();
        EXPECT_EQ(tree.Read("page.htm"), "old\r\nmore\r\n") << "the writer's bytes are there";
        EXPECT_TRUE(testing::TemporaryFilesUnder(tree.root()).empty());
    }
}

}  // namespace
}  // namespace velmora
