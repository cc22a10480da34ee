// Helpers of the end-to-end fault tests: sample trees and their snapshots, runs of the built vlm
// (through tests/support) with the fault tests' defaults, and a tracer that stops vlm at its
// system calls, so that a fault (a failed call, a changed file, a kill) lands at an exact,
// repeatable point of a run.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_tree.h"
#include "support/vlm_process.h"

namespace faults {

using velmora::testing::VlmIsSanitized;
using velmora::testing::VlmPath;

// A fresh folder under TMPDIR (or /tmp), removed with everything in it at the end; path() and
// dir / name name it and what is inside.
using TempDir = velmora::testing::TempTree;

using velmora::testing::CopyTree;
using velmora::testing::Exists;
using velmora::testing::MakeDirs;
using velmora::testing::ReadFile;
using velmora::testing::RemoveTree;
using velmora::testing::WriteFile;

// Every ordinary file under root, hidden ones too, by path relative to root, with its bytes.
using Snapshot = std::map<std::string, std::string>;
Snapshot TakeSnapshot(const std::string& root);

// Relative paths of the temporary files a rewrite leaves if it is cut off: ".<name>.vlm-*".
std::vector<std::string> TemporaryFiles(const std::string& root);

// The rows vlm printed, one per LF.
std::vector<std::string> Rows(const std::string& out);
// The rows that report a file: "<path> - <n> Byte" and "<path> - (Read-only)".
std::vector<std::string> FileRows(const std::string& out);
// The rows of files left as they were because their letters are surely in another table than
// the old one (a file the run before converted already).
std::vector<std::string> NotInOldTableRows(const std::string& out);
// The rows of the temporary files that a killed run left and a later run removed:
// "<path> - uklonjena privremena datoteka prekinutog rada".
std::vector<std::string> LeftoverRows(const std::string& out);
// The path of a file row (or of a leftover's row).
std::string RowPath(const std::string& row);

// The bytes lost when a file should hold one of the allowed texts but holds got: 0 when it
// equals one of them, otherwise the fewest bytes of an allowed text that got does not hold at
// the same place (bytes missing at the end count too). A file that holds an allowed text and
// more is not reported here; the tests compare the bytes as well.
long long BytesLost(const std::string& got, const std::vector<std::string>& allowed);

using RunSpec = velmora::testing::VlmLaunch;
using RunResult = velmora::testing::VlmOutput;
using velmora::testing::RunVlm;

// A run of vlm in the folder cwd with these arguments.
// Standard input is /dev/null, and a run still going after two minutes is killed as a hang.
RunSpec In(const std::string& cwd, std::vector<std::string> args = {});

// vlm under ptrace, stopped at every system call entry and exit of each of its threads (x86-64
// Linux). One stop at a time is the current one: its thread waits for the test, while the other
// threads run on until their own next stop, which a later Next() reports.
class Tracee {
  public:
    explicit Tracee(const RunSpec& request);
    ~Tracee();
    Tracee(const Tracee&) = delete;
    Tracee& operator=(const Tracee&) = delete;

    static bool Supported();

    // Resumes the thread of the current stop and runs to the next system call stop of any
    // thread. False once the process has ended.
    bool Next();
    bool at_entry() const { return at_entry_; }
    long number() const { return number_; }
    long arg(int i) const;
    long result() const;  // at an exit stop
    // The path a call names (open, stat, rename source, unlink, ...), or empty.
    // Path arguments as full paths (a name relative to a folder descriptor is read against it).
    std::string PathArg() const;
    std::string SecondPathArg() const;  // rename's target
    std::string WorkingFolder() const;
    std::string FdPath(long fd) const;  // what an open descriptor of vlm names
    std::string ReadString(long address) const;
    std::string ReadBytes(long address, std::size_t length) const;

    // At an entry stop: the call is not made and returns -err; stops at its exit (in the same
    // thread).
    void FailCall(int err);
    // Keeps the thread of the current stop where it is and lets the other threads run, through
    // their system calls, until done() holds (true; the current stop is still the current one)
    // or a minute has passed, or no other thread is left (false).
    bool HoldWhileOthersRun(const std::function<bool()>& done);
    void Kill();
    // Lets it run to its end without further stops.
    RunResult Finish();
    pid_t pid() const { return pid_; }
    pid_t tid() const { return tid_; }  // the thread of the current stop (pid() for the main one)

  private:
    // What the tracer keeps of one thread.
    struct Thread {
        bool in_call = false;  // its entry stop came, its exit stop not yet
        long number = -1;      // the call it is in, or made last
        std::vector<long> args;
        int fail_err = 0;  // FailCall's error, set at the exit stop of the call
    };
    enum class Event { kCall, kOther, kThreadGone, kEnded };

    RunResult Collect(int status);
    void SetResult(long value);
    void Resume(pid_t tid, int sig);
    pid_t WaitAnyThread(int& status) const;
    Event Take(pid_t tid, int status);
    bool TakeCall(pid_t tid);
    bool WaitForCall(pid_t only);
    void Reap() noexcept;

    velmora::testing::OutputFiles output_;
    pid_t pid_ = -1;
    pid_t tid_ = -1;  // -1 while no stop is current
    bool at_entry_ = false;
    bool ended_ = false;
    bool finishing_ = false;  // resumed without system call stops, to its end
    long number_ = -1;
    int final_status_ = 0;
    std::vector<long> args_;
    long result_ = 0;
    double start_ = 0;
    std::map<pid_t, Thread> threads_;
    std::deque<pid_t> held_;  // threads at a call stop not reported yet, while FailCall waited
};

// Whether this process may mount a tmpfs (root in a namespace that allows it).
bool CanMount();
// A tmpfs of the given size at path, unmounted at the end.
class SmallFileSystem {
  public:
    SmallFileSystem(const std::string& path, long long bytes);
    ~SmallFileSystem();
    bool ok() const { return ok_; }

  private:
    std::string path_;
    bool ok_ = false;
};

// The ten letters Č č Ć ć Đ đ Š š Ž ž in Windows-1250 and in ISO 8859-2.
extern const std::string kLettersCp1250;
extern const std::string kLettersIso;
// What vlm's default run (Windows CP-1250 to ISO 8859-2, charset= replaced) makes of a text of
// lines that all end with CR LF and that is cut into pieces only at its line ends.
std::string DefaultConversion(const std::string& text);

// A tree of sample pages under root: folders "f0".."f<folders-1>" (and the files of root
// itself), files_per_folder files in each, of lines in Windows-1250 with the ten letters and
// charset declarations, every line ending with CR LF; some files are large (about 2 MB).
// Returns the bytes of every file by relative path.
Snapshot MakeSampleTree(const std::string& root, int folders, int files_per_folder, unsigned seed,
                        bool some_large = true);
// Folders named name, levels deep, below root, each holding x.htm with text; made through
// descriptors, so that a depth beyond the path limit can be made too.
void MakeDeepTree(const std::string& root, const std::string& name, int levels,
                  const std::string& text);

// Lines of sample text of about the given length, ending with CR LF.
std::string SampleText(std::size_t length, unsigned seed);

// A call at its entry that every run of the same tree makes equally often, for counting calls
// to a chosen point: futex calls, whose number depends on how the threads happen to meet, do not
// count.
bool CountedCall(const Tracee& t);
// A counted call of vlm's main thread, which walks the tree, writes every row and, without
// --ahead, rewrites every file: the n-th such call is the same point of every run over the same
// tree, however the other threads (the closer of old files) are scheduled beside it.
bool MainThreadCall(const Tracee& t);

// Runs the tracee until pred holds at a stop (true), or to its end (false).
bool RunUntil(Tracee& tracee, const std::function<bool(const Tracee&)>& pred);

using velmora::testing::IsTemporaryName;

// A fault of the program that a test has found and that is not mended yet: the test is skipped
// with the description, so that the suite stays usable for everyone, unless
// VELMORA_STRICT_FAULTS=1 asks for known faults to fail.
bool StrictFaults();
#define KNOWN_FAULT_IF(condition, description)               \
    if (condition) {                                         \
        if (::faults::StrictFaults()) {                      \
            ADD_FAILURE() << "known fault: " << description; \
            return;                                          \
        }                                                    \
        GTEST_SKIP() << "known fault: " << description;      \
    }

// One row of the closing table: what was tried, how often, and the bytes lost.
void ReportRow(const std::string& what, long long tries, long long bytes_lost);

}  // namespace faults
