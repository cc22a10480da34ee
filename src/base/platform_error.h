// Run-time errors carry the error numbers that the walker and the start-up guard branch on.
#pragma once

#include <stdexcept>
#include <string>

namespace velmora {

enum ErrorNumber : int {
    kErrOverflow = 6,         // a count or a length does not fit its 16-bit field
    kErrFileNotFound = 53,    // the file (or a folder on its path) does not exist
    kErrInputPastEnd = 62,    // the file ended before the requested number of characters
    kErrPathFileAccess = 75,  // no permission, read-only medium, the folder takes no file
    kErrDiskFull = 61,        // no space left on the device
    kErrDeviceIo = 57,        // the device reported an input or output error
    kErrBadFileName = 52,     // a name that the file system does not take
    kErrInvalidArgument = 5,  // a value outside its allowed range
    kErrOther = 1000,         // anything else; the description says what
    // The file is left as it was, for a reason of its own that the description gives (another
    // program writes it, a rewrite would lose a right of it); the run goes on with the next.
    kErrFileKept = 1001,
};

class PlatformError : public std::runtime_error {
  public:
    PlatformError(int number, std::string description)
        : std::runtime_error(description), number_(number), description_(std::move(description)) {}
    int number() const { return number_; }
    // A clear description of the failure in Croatian, as the message boxes show it.
    const std::string& description() const { return description_; }

  private:
    int number_;
    std::string description_;
};

// The error number for an errno value: no such file 53; permission denied, operation not
// permitted and read-only file system 75; no space 61; and so on. All mapping lives here.
int ErrorNumberFromErrno(int err);

// A PlatformError for an errno value; what names the file or folder concerned (may be empty),
// shown as ShownPath shows it.
PlatformError ErrorFromErrno(int err, const std::string& what);

}  // namespace velmora
