// The path each message of a run is about, given to the host beside the text (vlm names it on
// standard error); the box itself, its text, icon and title, is the window's as before.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>

#include "base/platform_error.h"
#include "run_fixture.h"
#include "tables/code_table.h"

namespace velmora::testing {
namespace {

// Plays one run per row of a table and checks the single message box it raises, together with the
// path handed to the host beside it. A row's setup turns a common start, one page a.htm, into the
// situation that raises the message. Expected text and path are functions of the tree because its
// root is known only once the tree exists. The scripted host records boxes and paths in two lists,
// compared after the run.
struct MessageCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::function<void(ScriptedHost&, TableState&, TempTree&)> setup;
    // Of the tree's root: the text and the path the message is about ("" for none).
    std::function<std::string(const TempTree&)> text;
    std::function<std::string(const TempTree&)> path;
    MessageIcon icon;
    const char* title;
    friend void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }
};

class MessagePathTest : public RunFixture, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(MessagePathTest, TheMessageNamesItsPathBesideTheUnchangedBox) {
    const MessageCase& c = GetParam();
    tree.Write("a.htm", kPage1250);
    c.setup(host, tables, tree);
    run.Run();
    // Both size checks are fatal because the lines below index element 0. A row without a path
    // must still record an entry, an empty one.
    ASSERT_EQ(host.messages.size(), 1u);
    ASSERT_EQ(host.message_paths.size(), 1u);
    EXPECT_EQ(host.messages[0].text, c.text(tree));
    EXPECT_EQ(host.messages[0].icon, c.icon);
    EXPECT_EQ(host.messages[0].title, c.title);
    EXPECT_EQ(host.message_paths[0], c.path(tree));
}

std::string Root(const TempTree& tree) {
    return tree.root();
}
std::string None(const TempTree&) {
    return {};
}

// In the first row the missing file's name holds the control byte 1: the text shows it as the four
// characters \x01, while the path keeps the raw byte.
INSTANTIATE_TEST_SUITE_P(
    Messages, MessagePathTest,
    ::testing::Values(
        MessageCase{
            "NamedFileMissing",
            [](ScriptedHost& h, TableState&, TempTree&) { h.selected = {"ne\x01ma.htm"}; },
            [](const TempTree& t) { return "Datoteka " + t.root() + "/ne\\x01ma.htm ne postoji"; },
            [](const TempTree& t) { return t.Path("ne\x01ma.htm"); }, MessageIcon::kNone,
            kAppTitle},
        MessageCase{"NotAnOrdinaryFile",
                    [](ScriptedHost& h, TableState&, TempTree& t) {
                        // A failed assertion here returns from the lambda alone, so the test would
                        // go on to the run without the pipe.
                        ASSERT_EQ(::mkfifo(t.Path("cijev.htm").c_str(), 0644), 0);
                        h.selected = {"cijev.htm"};
                    },
                    [](const TempTree& t) {
                        return "Nije obična datoteka (utičnica, cijev ili uređaj) pa je "
                               "preskočena: " +
                               t.Path("cijev.htm");
                    },
                    [](const TempTree& t) { return t.Path("cijev.htm"); }, MessageIcon::kError,
                    kWalkerTitle},
        MessageCase{"WholePageKept",
                    [](ScriptedHost& h, TableState& tables, TempTree& t) {
                        t.Write("a.txt", "cijena: 5 \xE2\x82\xAC\n");
                        SelectOldTable(tables, std::string(table_names::kRealUtf8), false);
                        SelectNewTable(tables, "ISO 8859-2", false);
                        h.options.old_table_name = table_names::kRealUtf8;
                        h.options.new_table_name = "ISO 8859-2";
                        h.options.search_replace = false;
                        // Keeps a.htm, which the test wrote, out of the run, so the one message is
                        // about a.txt.
                        h.options.mask = "*.txt";
                    },
                    [](const TempTree& t) {
                        // The ten one-byte characters of "cijena: 5 " stand before the euro sign,
                        // so its byte offset is 10 counted from 0 and its column 11 counted from
                        // 1.
                        return t.Path("a.txt") +
                               ": Kodna stranica ISO 8859-2 nema znak U+20AC (redak 1, stupac "
                               "11, bajt 10 brojeći od 0). Datoteka nije promijenjena.";
                    },
                    [](const TempTree& t) { return t.Path("a.txt"); }, MessageIcon::kError,
                    kWalkerTitle},
        // Before the level's first file an error is its folder's.
        MessageCase{"FolderGoneBeforeItsFiles",
                    [](ScriptedHost& h, TableState&, TempTree&) {
                        // The folder stays on disk; the throw alone plays its loss, before the
                        // files are listed.
                        h.before_list_files = [] {
                            throw PlatformError(kErrFileNotFound,
                                                "Datoteka ili direktorij ne "
                                                "postoji");
                        };
                    },
                    [](const TempTree& t) { return "Datoteka " + t.root() + " ne postoji"; }, Root,
                    MessageIcon::kNone, kAppTitle},
        // The mask is no path: the message is about the run as a whole.
        MessageCase{"BackupsTakenByTheMask",
                    [](ScriptedHost& h, TableState&, TempTree&) {
                        // A backup such as a.a.bak has a dot in its name too, so the mask *.*
                        // matches it like a page.
                        h.options.backup_suffix = ".bak";
                        h.options.mask = "*.*";
                    },
                    [](const TempTree&) {
                        return std::string(
                            "Maska *.* obuhvaća i sigurnosne kopije (npr. a.a.bak), pa bi ih "
                            "sljedeći rad mijenjao kao stranice. Odaberite masku koja ih ne "
                            "obuhvaća ili drugi nastavak kopija.");
                    },
                    None, MessageIcon::kWarning, kAppTitle}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::testing
