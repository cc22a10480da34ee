// Running the built vlm (or another program in its place) as a process, as a user would start
// it: arguments, a working folder, standard input closed, on /dev/null or on a terminal,
// standard output and error captured; with a file size limit, as another user, signalled at a
// moment or killed after a time limit, as a test asks.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora::testing {

// The built vlm.
std::string VlmPath();
// Whether that vlm was built with AddressSanitizer (it then runs several times slower).
bool VlmIsSanitized();

struct VlmLaunch {
    std::vector<std::string> args{};
    std::string cwd{};  // empty: the test's own
    // Standard input on a new pseudo-terminal that is also the process's controlling terminal;
    // otherwise there is no terminal (the process leads a session of its own).
    bool terminal = false;
    // Lines typed on the terminal, one each time a new answer prompt appears.
    std::vector<std::string> answers{};
    // When not 0, the capacity of the standard output pipe (so that vlm blocks when the test
    // stops reading).
    int stdout_pipe_size = 0;
    // Without a terminal: standard input on /dev/null rather than closed.
    bool null_input = false;
    // Without a terminal: standard input read from this file (before null_input).
    std::string input_file{};
    // Without a terminal: standard input a pipe that holds these bytes (at most a pipe's worth,
    // 64 KiB) and ends after them (before input_file).
    std::optional<std::string> input_pipe{};
    std::optional<rlim_t> file_size_limit{};  // RLIMIT_FSIZE in bytes
    bool ignore_sigxfsz = false;              // as a shell started with SIGXFSZ ignored
    std::optional<uid_t> uid{};               // run as this user (and its group), without groups
    std::optional<gid_t> gid{};               // with uid: this group instead of the user's number
    std::vector<gid_t> groups{};              // with uid: these supplementary groups
    int timeout_seconds = 0;                  // when not 0: then killed and reported as a hang
    std::optional<long> signal_after_us{};    // send signal_number this long after the start
    int signal_number = SIGKILL;
    std::string program{};  // another program in vlm's place (a helper of a test); empty: vlm
    // "NAME=VALUE" set in the child's environment over the test's own. XDG_CONFIG_HOME is a
    // folder that does not exist unless given here, so that no user's own vlm.cfg reaches a
    // test.
    std::vector<std::string> environment{};
};

struct VlmOutput {
    std::string out;       // standard output
    std::string err;       // standard error
    std::string terminal;  // what vlm wrote to its terminal, with the echo; LF line ends
    int exit_code = -1;    // -1 when a signal ended it
    int term_signal = 0;   // the signal that ended it
    bool timed_out = false;
    bool signal_sent = false;  // signal_after_us came while it still ran
    double seconds = 0;

    // Standard output cut at LF; every row ends with one, so a trailing empty part is dropped
    // (a last row without one is marked "<no LF>").
    std::vector<std::string> Rows() const;
    // Exit, signal, time and the start of both streams, for a failed assertion.
    std::string Describe() const;
};

// A running vlm whose standard output and error come through pipes.
class VlmProcess {
  public:
    explicit VlmProcess(VlmLaunch launch);
    ~VlmProcess();
    VlmProcess(const VlmProcess&) = delete;
    VlmProcess& operator=(const VlmProcess&) = delete;

    // Reads the streams until done(output so far) holds or both output streams are closed.
    // True when done held.
    bool ReadUntil(const std::function<bool(const VlmOutput&)>& done);
    void Signal(int signal_number);
    // Reads everything left and waits for the end of the process.
    VlmOutput Finish();
    pid_t pid() const { return pid_; }

  private:
    bool ReadOnce();
    void TypeAnswers();
    void KeepTime();
    bool Ended() const;

    VlmLaunch launch_;
    pid_t pid_ = -1;
    int out_fd_ = -1;
    int err_fd_ = -1;
    int master_fd_ = -1;
    int slave_fd_ = -1;
    std::size_t answers_typed_ = 0;
    double start_ = 0;
    bool signal_due_ = false;
    bool deadline_set_ = false;
    VlmOutput output_;
};

// Runs vlm to its end.
VlmOutput RunVlm(const VlmLaunch& launch);
VlmOutput RunVlm(const std::vector<std::string>& args, const std::string& cwd);

// The pieces a test that drives the process itself is made of (the system-call tracer).

// Two files under TempBase() for standard output and error, for a process that may not be kept
// waiting for a reader; removed with the object.
class OutputFiles {
  public:
    OutputFiles();
    ~OutputFiles();
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;
    int out_fd() const { return out_fd_; }
    int err_fd() const { return err_fd_; }
    // Puts what the files hold into result.
    void Collect(VlmOutput& result) const;

  private:
    std::string out_path_;
    std::string err_path_;
    int out_fd_ = -1;
    int err_fd_ = -1;
};

// Starts the program of launch in a child process with standard output and error on out_fd and
// err_fd (standard input and the terminal as launch says; terminal_name names the terminal's
// slave when launch.terminal is set). in_child runs in the child right before the program
// starts. A run as another user gets a copy of vlm that the user can reach when the built one
// is out of its reach.
pid_t StartVlm(const VlmLaunch& launch, int out_fd, int err_fd,
               const std::string& terminal_name = {}, const std::function<void()>& in_child = {});

// Exit code and signal from a wait status.
void TakeExitStatus(VlmOutput& result, int status);

// Seconds on a monotonic clock.
double MonotonicSeconds();

}  // namespace velmora::testing
