// The command line of velmora: the usage text and the version on the terminal, or the folder
// the window opens in (the current directory by default).
#pragma once

#include <string>
#include <vector>

namespace velmora {

struct VelmoraCommand {
    enum class Action { kOpen, kHelp, kVersion, kError };
    Action action = Action::kOpen;
    // kOpen: the folder to open, empty for the current directory.
    std::string folder;
    // kError: what is wrong, in Croatian, for standard error.
    std::string message;
};

// Reads the arguments after the program name. -h/--help and -V/--version anywhere before "--"
// answer at once (the first of them wins), so that they need neither a display nor Qt; the
// options Qt takes for itself (-platform, -style, ...) must be gone before anything else is
// read. Otherwise at most one folder; "--" ends the options.
VelmoraCommand ParseVelmoraCommand(const std::vector<std::string>& args);

// Makes the folder the current directory, where the window starts and reads vlm.cfg. Empty
// when it succeeded, otherwise the message for standard error (the folder does not exist, is
// no folder, or cannot be entered, with the reason).
std::string EnterFolder(const std::string& folder);

// The usage text of velmora, in Croatian.
const std::string& VelmoraHelpText();
// The program, "Orva. Velmora" and the version, as vlm --version prints them for vlm.
std::string VelmoraVersionText();

}  // namespace velmora
