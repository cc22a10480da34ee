// Running the built vlm binary as a user would: arguments, a working folder, standard input
// closed (or a terminal), standard output and error captured.
#pragma once

#include <sys/types.h>
#include <functional>
#include <string>
#include <vector>

namespace velmora::cli_test {

struct VlmOutput {
    std::string out;       // standard output
    std::string err;       // standard error
    std::string terminal;  // what vlm wrote to its terminal, with the echo; LF line ends
    int exit_code = -1;    // -1 when a signal ended it
    int signal = 0;

    // Standard output cut at LF; every row ends with one, so a trailing empty part is dropped.
    std::vector<std::string> Rows() const;
};

struct VlmLaunch {
    std::vector<std::string> args;
    std::string cwd;
    // Standard input on a new pseudo-terminal that is also the process's controlling terminal;
    // otherwise standard input is closed and there is no terminal.
    bool terminal = false;
    // Lines typed on the terminal, one each time a new answer prompt appears.
    std::vector<std::string> answers;
    // When not 0, the capacity of the standard output pipe (so that vlm blocks when the test
    // stops reading).
    int stdout_pipe_size = 0;
};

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

  private:
    bool ReadOnce();
    void TypeAnswers();

    VlmLaunch launch_;
    pid_t pid_ = -1;
    int out_fd_ = -1;
    int err_fd_ = -1;
    int master_fd_ = -1;
    int slave_fd_ = -1;
    std::size_t answers_typed_ = 0;
    VlmOutput output_;
};

// Runs vlm to its end.
VlmOutput RunVlm(const std::vector<std::string>& args, const std::string& cwd);

}  // namespace velmora::cli_test
