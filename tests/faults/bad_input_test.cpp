// Bad input through the built vlm: binary files, an empty file, awkward file names, and trees
// that are deep, loop through links or hold pipes and devices. No crash, no hang, every byte
// kept, nothing touched outside the files the run lists.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "fault_support.h"

namespace faults {
namespace {

// Each test fills a temporary folder of its own, runs vlm on it as a separate process, and then
// compares the exit code, the printed rows and the bytes left on disk. No state passes from one
// test to another. Where a run could hang, the time limit is checked first, because the other
// results mean little after a timeout. BytesLost compares a file with its allowed contents, and
// ReportRow records the tries and the loss. The helper here checks the size first, since size() -
// 2 would wrap around on a shorter text.
bool EndsWithCrLf(const std::string& s) {
    return s.size() >= 2 && s.compare(s.size() - 2, 2, "\r\n") == 0;
}

// ---------------------------------------------------------------- binary content

struct BinaryCase {
    // Shown as the trace of a failing case, since the bytes themselves would be unreadable in a
    // message.
    const char* name;
    // Held as a std::string with its own length, because the contents include NUL bytes that would
    // end a C string early.
    std::string bytes;
};

std::vector<BinaryCase> BinaryCases() {
    std::vector<BinaryCase> cases;
    std::string every;
    // 100 rounds of 256 values make 25600 bytes, which is more than the 16000 characters from
    // which a text is cut into pieces.
    for (int round = 0; round < 100; ++round) {
        for (int b = 0; b < 256; ++b)
            every += static_cast<char>(b);
    }
    cases.push_back({"every byte value, 100 times in order", every});
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(5);
    std::string noise(1 << 20, '\0');
    for (char& c : noise)
        c = static_cast<char>(random() & 0xFF);
    cases.push_back({"1 MiB of random bytes", noise});
    std::string lines;
    // The shift by i moves the bytes next to the line ends: row 0 runs from 0x00 to 0xFF, while
    // row 1 starts at 0x01 and ends with 0x00.
    for (int i = 0; i < 4000; ++i) {
        for (int b = 0; b < 256; ++b) {
            if (b != '\r')
                lines += static_cast<char>((b + i) & 0xFF);
        }
        // The ends take turns by i % 3: CR LF for 0, a lone CR for 1 and a lone LF for 2.
        lines += i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\r" : "\n";
    }
    // Row 3999 already ended with CR LF, as 3999 % 3 is 0, so this adds an empty last line.
    lines += "\r\n";
    cases.push_back({"every byte value in lines with CR LF, CR and LF ends", lines});
    cases.push_back({"NUL bytes only", std::string(50000, '\0')});
    // A run of 20000 CR, a run of 20000 LF, then CR LF LF CR repeated 20000 times: 120000 bytes
    // with no text between the line ends. The last byte is a CR, so the content does not end with
    // CR LF.
    cases.push_back({"CR and LF only", std::string(20000, '\r') + std::string(20000, '\n') + [] {
                         std::string s;
                         for (int i = 0; i < 20000; ++i)
                             s += "\r\n\n\r";
                         return s;
                     }()});
    cases.push_back({"empty", ""});
    return cases;
}

TEST(BadInputTest, BinaryContentWithUnchangedTablesComesBackByteForByte) {
    // Added up over the cases and reported once, after the last of them.
    long long lost = 0;
    int tried = 0;
    for (const BinaryCase& c : BinaryCases()) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so the check for leftover temporary files sees this run
        // only.
        TempDir dir;
        WriteFile(dir / "bin.htm", c.bytes);
        // The same table on both sides, no search: nothing but the line-end rule may change.
        const RunResult run =
            RunVlm(In(dir.path(), {"-f", "cp1250", "-t", "cp1250", "--no-search"}));
        ++tried;
        // A failed run ends the test here, because comparing its file would only add misleading
        // failures.
        ASSERT_EQ(run.exit_code, 0) << run.Describe();
        const std::string got = ReadFile(dir / "bin.htm");
        // Every byte stays; at most one CR LF is added at the end.
        EXPECT_TRUE(got == c.bytes || got == c.bytes + "\r\n")
            << got.size() << " bytes, were " << c.bytes.size();
        if (c.bytes.empty()) {
            EXPECT_EQ(got, "\r\n") << "an empty file becomes CR LF";
        } else if (c.bytes.size() < 16000 && EndsWithCrLf(c.bytes)) {
            EXPECT_EQ(got, c.bytes);
        }
        // The row must give the size of the file as written, including an added CR LF, so it is
        // built from got and not from the input. The line feed in the searched text makes sure
        // nothing follows the size.
        EXPECT_NE(run.out.find(dir / "bin.htm - " + std::to_string(got.size()) + " Byte\n"),
                  std::string::npos)
            << run.Describe();
        // Both permitted results are passed, so a CR LF added at the end does not count as a
        // difference.
        lost += BytesLost(got, {c.bytes, c.bytes + "\r\n"});
        EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
    }
    ReportRow("binary files, unchanged tables (every byte value, NUL, CR/LF runs, empty)", tried,
              lost);
}

TEST(BadInputTest, BinaryContentThroughEveryTablePairKeepsItsLength) {
    // One-byte tables on both sides: every letter entry is one byte for one byte, so a file of
    // any bytes keeps its length (plus the CR LF of its end) whatever the pair.
    const std::vector<std::string> one_byte = {"cp1250", "latin2", "cp852", "croscii"};
    std::string every;
    for (int b = 0; b < 256; ++b)
        every += static_cast<char>(b);
    // With its CR LF already in place the text needs no added line end, so the length must stay at
    // exactly 258 bytes.
    every += "\r\n";
    int tried = 0;
    // Four tables on each side give 16 runs, including the four where both tables are the same.
    for (const std::string& from : one_byte) {
        for (const std::string& to : one_byte) {
            TempDir dir;
            WriteFile(dir / "bin.htm", every);
            const RunResult run = RunVlm(In(dir.path(), {"-f", from, "-t", to, "--no-search"}));
            ++tried;
            ASSERT_EQ(run.exit_code, 0) << from << " => " << to << "\n" << run.Describe();
            // Only the length is compared, since the byte values may change from one table to
            // another.
            EXPECT_EQ(ReadFile(dir / "bin.htm").size(), every.size()) << from << " => " << to;
        }
    }
    ReportRow("all 256 byte values through every pair of one-byte tables", tried, 0);
}

TEST(BadInputTest, AnEmptyLastLineAfterTheLastCutIsKept) {
    // Texts of 16000 characters and more whose rest after the last cut is one CR LF: an empty
    // last line. Written back, the file must keep it.
    const std::vector<std::string> texts = {
        std::string(15997, 'x') + "\r\n\r\n\r\n", std::string(16000, 'x') + "\r\n\r\n",
        SampleText(40000, 48) + std::string(16010, 'y') + "\r\n\r\n"};
    long long lost = 0;
    // The texts place the boundary after 16000 characters differently. In the first it falls
    // inside the second CR LF, which takes positions 15999 and 16000 counted from 0. In the second
    // it falls right before the first CR LF. The third puts a long run without a line end behind a
    // text that is itself longer than 16000.
    for (const std::string& text : texts) {
        TempDir dir;
        WriteFile(dir / "e.htm", text);
        const RunResult run =
            RunVlm(In(dir.path(), {"-f", "cp1250", "-t", "cp1250", "--no-search"}));
        ASSERT_EQ(run.exit_code, 0) << run.Describe();
        // Only the text itself is allowed here: each one ends with CR LF, so nothing needs to be
        // added.
        lost += BytesLost(ReadFile(dir / "e.htm"), {text});
    }
    ReportRow("an empty last line right after the last cut (3 texts)",
              static_cast<long long>(texts.size()), lost);
    KNOWN_FAULT_IF(lost != 0,
                   "SplitPieces drops a last piece that is just CR LF (an empty last line after "
                   "the last cut), so the rewrite loses those 2 bytes: 15997 x + CR LF CR LF "
                   "CR LF (16003 bytes) comes back as 16001 bytes");
}

// ---------------------------------------------------------------- names

TEST(BadInputTest, AwkwardNamesAreListedAndConvertedOnce) {
    // Each name, and how its row shows it: a control byte or a byte outside valid UTF-8 as
    // \xHH, everything else as it is.
    struct Name {
        std::string name;
        std::string shown;
    };
    // The doubled backslashes are C++ spelling. The row for the name with a line feed holds the
    // four characters \x0A, while the backslash in back\slash.htm is printed as a single one,
    // without an escape. UPPER.HTM is in the list because the default mask must match without
    // regard to case.
    const std::vector<Name> names = {{"with space.htm", "with space.htm"},
                                     {" leading blank.htm", " leading blank.htm"},
                                     {"new\nline.htm", "new\\x0Aline.htm"},
                                     {"tab\there.htm", "tab\\x09here.htm"},
                                     {"\xff\xfe not utf-8.htm", "\\xFF\\xFE not utf-8.htm"},
                                     {"\xc8\xe8 cp1250.htm", "\\xC8\\xE8 cp1250.htm"},
                                     {"-leading-dash.htm", "-leading-dash.htm"},
                                     {"--help.htm", "--help.htm"},
                                     {"*.htm", "*.htm"},
                                     {"?.htm", "?.htm"},
                                     {"a;b.htm", "a;b.htm"},
                                     {"[x].htm", "[x].htm"},
                                     {"back\\slash.htm", "back\\slash.htm"},
                                     {"quote\"'.htm", "quote\"'.htm"},
                                     {"UPPER.HTM", "UPPER.HTM"},
                                     {"dollar $HOME.htm", "dollar $HOME.htm"}};
    TempDir dir;
    // All the files hold the same text, so one converted text serves as the expected result for
    // each name.
    const std::string text = SampleText(5000, 41);
    for (const Name& name : names)
        WriteFile(dir / name.name, text);
    // A file that the default mask must not match, to show that the odd names do not widen it.
    WriteFile(dir / "other.txt", text);
    const RunResult run = RunVlm(In(dir.path()));
    ASSERT_EQ(run.exit_code, 0) << run.Describe();
    for (const Name& name : names) {
        SCOPED_TRACE(name.shown);
        EXPECT_EQ(ReadFile(dir / name.name), DefaultConversion(text));
        // The row begins with the whole path, so a short name such as ?.htm cannot be found inside
        // the row of another file.
        const std::string row =
            dir / name.shown + " - " + std::to_string(DefaultConversion(text).size()) + " Byte\n";
        const std::size_t at = run.out.find(row);
        EXPECT_NE(at, std::string::npos) << run.Describe();
        // The second search starts one character after the first hit. If there was no hit, at + 1
        // wraps to 0 and the whole output is searched again, which finds nothing either.
        EXPECT_EQ(run.out.find(row, at + 1), std::string::npos) << "listed once";
    }
    EXPECT_EQ(ReadFile(dir / "other.txt"), text) << "the mask leaves other names alone";
    ReportRow("names with blanks, LF, tab, non-UTF-8 bytes, leading '-', * ? ; [ ] \\ quotes",
              static_cast<long long>(names.size()), 0);
}

TEST(BadInputTest, OneNamedFileWithMaskCharactersIsThatFileOnly) {
    const std::vector<std::vector<std::string>> calls = {
        {"*.htm"}, {"?.htm"}, {"a;b.htm"}, {"--", "-leading-dash.htm"}, {"[x].htm"}};
    int tried = 0;
    for (const std::vector<std::string>& args : calls) {
        // The file name is the last argument in each call, also where "--" comes before it to end
        // the options.
        const std::string name = args.back();
        SCOPED_TRACE(name);
        TempDir dir;
        const std::string text = SampleText(3000, 42);
        // Each folder also holds files that the name would catch if it were read as a mask: *.htm
        // would match all of them, ?.htm and [x].htm would match x.htm, and a;b.htm split at the
        // semicolon would name b.htm.
        for (const char* other : {"*.htm", "?.htm", "a;b.htm", "-leading-dash.htm", "[x].htm",
                                  "x.htm", "a.htm", "b.htm"})
            WriteFile(dir / other, text);
        const RunResult run = RunVlm(In(dir.path(), args));
        ++tried;
        EXPECT_EQ(run.exit_code, 0) << run.Describe();
        // The whole folder is walked, not just the named file, so a conversion of any neighbour is
        // noticed.
        for (const auto& [path, bytes] : TakeSnapshot(dir.path())) {
            if (path == name) {
                EXPECT_EQ(bytes, DefaultConversion(text));
            } else {
                EXPECT_EQ(bytes, text) << path << " was not named";
            }
        }
    }
    ReportRow("one named file whose name holds mask characters or begins with '-'", tried, 0);
}

TEST(BadInputTest, ADashNameWithoutTheEndOfOptionsIsRefusedUntouched) {
    TempDir dir;
    const std::string text = SampleText(3000, 43);
    WriteFile(dir / "-x.htm", text);
    // Without "--" before it the name is read as an option. The run must stop with exit code 2
    // before it prints or converts anything.
    const RunResult run = RunVlm(In(dir.path(), {"-x.htm"}));
    EXPECT_EQ(run.exit_code, 2) << run.Describe();
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(ReadFile(dir / "-x.htm"), text);
}

// ---------------------------------------------------------------- trees

TEST(BadInputTest, TreeDeeperThanThePathLimitIsConvertedWhole) {
    TempDir dir;
    const std::string text = SampleText(300, 45);
    // 1000 levels of 10 characters: paths of more than 4096 bytes, which no one call of the
    // system takes; each level is reached through the folders above it.
    MakeDeepTree(dir.path(), "dddddddddd", 1000, text);
    const RunResult run = RunVlm(In(dir.path(), {"-R"}));
    // A walk that gets stuck would show up as a timeout, so this comes before the checks of its
    // results.
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.term_signal, 0);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    // Every level's file has its row, the deepest first, as in a shallow tree.
    std::vector<std::string> expected;
    std::string folder = dir.path();
    // Each level is put in front of the ones before it, so the list starts with level 1000 and
    // ends with level 1. The deepest folder's path is 11000 bytes longer than the root's, at 11
    // bytes a level with the slash.
    for (int level = 0; level < 1000; ++level) {
        folder += "/dddddddddd";
        expected.insert(expected.begin(), folder + "/x.htm");
    }
    std::vector<std::string> listed;
    for (const std::string& row : FileRows(run.out))
        listed.push_back(RowPath(row));
    // Compared as a whole: a difference printed would be megabytes of paths.
    EXPECT_TRUE(listed == expected) << listed.size() << " rows";
    long long lost = 0;
    std::size_t files = 0;
    for (const auto& [path, bytes] : TakeSnapshot(dir.path())) {
        ++files;
        // On failure only the length of the path is printed, which is enough to tell the level.
        EXPECT_EQ(bytes, DefaultConversion(text)) << path.size();
        lost += BytesLost(bytes, {DefaultConversion(text)});
    }
    // The loop above checks just the files it meets, so the count is what shows that no level is
    // missing.
    EXPECT_EQ(files, 1000u);
    ReportRow("tree deeper than PATH_MAX (1000 levels of 10 characters, -R)", 1, lost);
}

TEST(BadInputTest, LinksBackToAnAncestorAndOutOfTheTreeAreNotFollowed) {
    TempDir dir;
    TempDir outside;
    const std::string text = SampleText(2000, 46);
    MakeDirs(dir / "a/b");
    WriteFile(dir / "top.htm", text);
    WriteFile(dir / "a/one.htm", text);
    WriteFile(dir / "a/b/two.htm", text);
    WriteFile(outside / "far.htm", text);
    // A relative target is resolved from the folder that holds the link, so ../.. from a/b leads
    // to the root of the tree. The next two links lead there as well, one by a relative and one by
    // an absolute path. Following any of them would reach the same files again under longer paths.
    ASSERT_EQ(::symlink("../..", (dir / "a/b/loop").c_str()), 0);
    ASSERT_EQ(::symlink("..", (dir / "a/up").c_str()), 0);
    ASSERT_EQ(::symlink(dir.path().c_str(), (dir / "a/b/root").c_str()), 0);
    ASSERT_EQ(::symlink(outside.path().c_str(), (dir / "away").c_str()), 0);
    // The link's own name matches the mask, so it has to be passed over for being a link and not
    // for its name.
    ASSERT_EQ(::symlink((outside / "far.htm").c_str(), (dir / "link.htm").c_str()), 0);
    const RunResult run = RunVlm(In(dir.path(), {"-R"}));
    ASSERT_FALSE(run.timed_out);
    ASSERT_EQ(run.exit_code, 0) << run.Describe();
    const std::vector<std::string> rows = FileRows(run.out);
    std::set<std::string> listed;
    for (const std::string& row : rows)
        listed.insert(RowPath(row));
    // The rows are counted apart from the set, because the set would hide a file that was listed
    // twice.
    EXPECT_EQ(rows.size(), 3u) << run.Describe();
    EXPECT_EQ(listed,
              (std::set<std::string>{dir / "top.htm", dir / "a/one.htm", dir / "a/b/two.htm"}));
    EXPECT_EQ(ReadFile(outside / "far.htm"), text) << "nothing outside the tree is touched";
    struct stat st {};
    // lstat looks at the link itself, where stat would report the file behind it. A rewrite that
    // put a regular file in the link's place would show here.
    ASSERT_EQ(::lstat((dir / "link.htm").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ReportRow("links to an ancestor, to the root, out of the tree, a linked file (-R)", 1,
              BytesLost(ReadFile(outside / "far.htm"), {text}));
}

TEST(BadInputTest, PipesDevicesAndSocketsAmongTheFilesAreNeverOpened) {
    TempDir dir;
    const std::string text = SampleText(2000, 47);
    WriteFile(dir / "a.htm", text);
    WriteFile(dir / "z.htm", text);
    // Opening a pipe for reading normally blocks until a writer opens it, and here none ever does,
    // so a run that opened it would hang.
    ASSERT_EQ(::mkfifo((dir / "pipe.htm").c_str(), 0644), 0);
    // Making a device node needs privileges that an ordinary user lacks. If it fails, the test
    // goes on and leaves out the checks of the device.
    const bool device = ::mknod((dir / "null.htm").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string sock_path = dir / "sock.htm";
    // The steps run from left to right and stop at the first that fails: the path is copied only
    // if the socket exists and the path is shorter than sun_path. The address was zeroed, so at
    // least one NUL remains after the path. The bind is what creates the file sock.htm.
    const bool socket_made = sock >= 0 && sock_path.size() < sizeof address.sun_path && [&] {
        std::copy(sock_path.begin(), sock_path.end(), address.sun_path);
        return ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }();
    RunSpec request = In(dir.path());
    // A limit of its own, so that a run waiting on a pipe ends as a timeout instead of holding up
    // the tests.
    request.timeout_seconds = 30;
    RunResult run = RunVlm(request);
    ASSERT_FALSE(run.timed_out) << "a pipe among the files must not hang the run";
    // Met in a listing, the special files are passed over without a message and the exit code
    // stays 0. Named directly, as further down, they give a message and exit code 1.
    EXPECT_EQ(run.exit_code, 0) << run.Describe();
    EXPECT_EQ(FileRows(run.out).size(), 2u) << run.Describe();
    EXPECT_EQ(ReadFile(dir / "a.htm"), DefaultConversion(text));
    EXPECT_EQ(ReadFile(dir / "z.htm"), DefaultConversion(text));

    // Named on the command line, each is refused with a message, never waited on.
    std::vector<std::string> specials = {"pipe.htm"};
    // Only the special files that could be made are named, otherwise the run would report a
    // missing file instead.
    if (device)
        specials.push_back("null.htm");
    if (socket_made)
        specials.push_back("sock.htm");
    for (const std::string& name : specials) {
        RunSpec named = In(dir.path(), {name});
        named.timeout_seconds = 30;
        run = RunVlm(named);
        ASSERT_FALSE(run.timed_out) << name;
        EXPECT_EQ(run.term_signal, 0) << run.Describe();
        // Skipped with its message; the run goes on (exit 1: a level ended early).
        EXPECT_EQ(run.exit_code, 1) << name << "\n" << run.Describe();
        // The message holds the name as it was given and then the full path, and nothing else may
        // be printed.
        EXPECT_EQ(run.err, "vlm: " + name +
                               ": Nije obična datoteka (utičnica, cijev ili uređaj) pa je "
                               "preskočena: " +
                               (dir / name) + "\n")
            << name;
    }
    struct stat st {};
    // The type is read with lstat, without opening the file, and shows that the pipe was not
    // replaced by a regular file.
    ASSERT_EQ(::lstat((dir / "pipe.htm").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    if (device) {
        ASSERT_EQ(::lstat((dir / "null.htm").c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device node is never replaced";
    }
    if (socket_made) {
        ASSERT_EQ(::lstat(sock_path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
    }
    // The socket stays open until the runs are over. Closing it does not remove its name from the
    // folder, and a descriptor of -1 must not be closed.
    if (sock >= 0)
        ::close(sock);
    EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
    // One run over the folder and one for each special file named, so between 2 and 4 tries
    // depending on what could be made.
    ReportRow("a fifo, a device and a socket among the files, listed and named",
              1 + static_cast<long long>(specials.size()), 0);
}

}  // namespace
}  // namespace faults
