#include "cli/cli_host.h"

#include <cerrno>

#include "base/shown_path.h"
#include "cli/interrupt.h"
#include "cli/output.h"
#include "cli/terminal.h"
#include "run/listing.h"

namespace velmora::cli {

CliHost::CliHost(HostSettings settings, LogList& log)
    : options_(std::move(settings.options)),
      names_(std::move(settings.names)),
      read_only_(settings.read_only),
      here_only_(settings.here_only),
      log_(log),
      open_folder_(options_.start_folder) {}

void CliHost::PumpEvents() {
    // The only events of the command line are Ctrl-C (and the signals like it) and a standard
    // output that takes no more rows: once one has come, every pause finds the stop request set.
    if (stop_flag_ != nullptr && (InterruptReceived() || output_error_ != 0))
        stop_flag_->store(true);
}

Answer CliHost::AskYesNoCancel(const std::string& text, MessageIcon /*icon*/,
                               const std::string& title) {
    // The walker asks about read-only files under its own title; the controller's warning about
    // several files with all subfolders carries the application title.
    const AnswerPolicy policy = title == kWalkerTitle ? read_only_ : here_only_;
    switch (policy) {
        case AnswerPolicy::kYes:
            return Answer::kYes;
        case AnswerPolicy::kNo:
            return Answer::kNo;
        case AnswerPolicy::kCancel:
            return Answer::kCancel;
        case AnswerPolicy::kAsk:
            break;
    }
    if (std::optional<Answer> answer = AskOnTerminal(text))
        return *answer;
    WriteErr("vlm: nema terminala za pitanje; odgovor je: odustani\n");
    return Answer::kCancel;
}

std::string CliHost::TerminalText(std::string text) const {
    std::string lines = LfLineEnds(text);
    if (!shown_path_.empty()) {
        for (std::size_t at = lines.find(shown_path_); at != std::string::npos;
             at = lines.find(shown_path_, at + shown_as_.size())) {
            lines.replace(at, shown_path_.size(), shown_as_);
        }
    }
    return lines;
}

void CliHost::ShowMessage(const std::string& text, MessageIcon /*icon*/,
                          const std::string& /*title*/) {
    message_shown_ = true;
    WriteErr(MessageLines({}, TerminalText(text)));
}

void CliHost::ShowMessageAbout(const std::string& path, const std::string& text,
                               MessageIcon /*icon*/, const std::string& /*title*/) {
    message_shown_ = true;
    // A text that begins with its path, as "PATH: why" (a whole page kept as it was), names it
    // once, before the colon of the message's own form.
    std::string own = text;
    const std::string shown = ShownPath(path);
    if (own.starts_with(shown + ": "))
        own.erase(0, shown.size() + 2);
    WriteErr(MessageLines(ShownPath(PathAsNamed(naming_, path)), TerminalText(std::move(own))));
}

void CliHost::AppendLog(const std::string& row) {
    log_.Append(row);
    if (quiet_)
        return;
    if (!WriteAll(1, row + "\n") && output_error_ == 0)
        output_error_ = errno != 0 ? errno : EIO;
}

std::vector<std::string> CliHost::ListSubfolders() {
    return ListFolderSubfolders(open_folder_);
}

std::vector<std::string> CliHost::ListFiles() {
    return ListFolderFiles(open_folder_, options_.mask);
}

std::string CliHost::CurrentFileName() {
    // One-file mode: the one name given is the file list's current file in every folder.
    return names_.empty() ? std::string() : names_.front();
}

void CliHost::UncheckOption(OptionBox box) {
    switch (box) {
        case OptionBox::kSubfolder:
            options_.include_subfolders = false;
            break;
        case OptionBox::kTag:
            // The end of tag mode shows chkSRhide (and the search box) again.
            options_.strip_tags = false;
            options_.search_box_shown = true;
            break;
    }
}

void CliHost::EndProgram() {
    // Every row and message has been written unbuffered; the log list is lost with the program.
    // The program ends on the way back: the run unwinds (ProgramEnded), so that what its levels
    // hold, such as files prepared ahead, is removed, and vlm exits with 3.
}

}  // namespace velmora::cli
