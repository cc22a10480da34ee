// Paths joined and taken apart: the one joiner behind every path the program shows.
#include <gtest/gtest.h>

#include <string>

#include "fs/folder_ref.h"
#include "fs/path.h"

namespace velmora {
namespace {

// Pins the literal results of joining and splitting, and that the two halves of a split join back
// to the path they came from.
TEST(JoinPathTest, AddsTheSeparatorOnlyWhereMissing) {
    EXPECT_EQ(JoinPath("/data/web", "a.htm"), "/data/web/a.htm");
    EXPECT_EQ(JoinPath("/data/web/", "a.htm"), "/data/web/a.htm");
    EXPECT_EQ(JoinPath("/", "a.htm"), "/a.htm");
    EXPECT_EQ(JoinPath("", "a.htm"), "a.htm");
}

TEST(JoinPathTest, AHeldFolderShowsItsNamesTheSameWay) {
    const FolderRef root = FolderRef::Open("/");
    EXPECT_EQ(root.PathOf("a.htm"), "/a.htm");
    const FolderRef tmp = FolderRef::Open("/tmp/");
    EXPECT_EQ(tmp.PathOf("a.htm"), "/tmp/a.htm");
}

TEST(SplitPathTest, TakesAPathApartAtItsLastSeparator) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    };
    // "/a.htm" must give the folder "/" and not "": joined again, an empty folder would make the
    // relative "a.htm".
    for (const Case& c : {Case{"a.htm", ".", "a.htm"}, Case{"/a.htm", "/", "a.htm"},
                          Case{"web/a.htm", "web", "a.htm"},
                          Case{"/data/web/a.htm", "/data/web", "a.htm"}, Case{"web/", "web", ""}}) {
        EXPECT_EQ(FolderOfPath(c.path), c.folder) << c.path;
        EXPECT_EQ(NameOfPath(c.path), c.name) << c.path;
        // Two rows take no round trip: "a.htm" has the folder ".", which would join to "./a.htm",
        // and "web/" has no name to join.
        if (*c.name != '\0' && std::string(c.folder) != ".") {
            EXPECT_EQ(JoinPath(FolderOfPath(c.path), NameOfPath(c.path)), c.path) << c.path;
        }
    }
}

}  // namespace
}  // namespace velmora
