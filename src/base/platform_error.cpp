/*
 * Turns an errno value into a PlatformError through two separate switches over the same value: one
 * picks the coarse number to branch on, the other the Croatian sentence for the user.
 * ErrorFromErrno joins the two and adds the path. The number merges causes that the sentence keeps
 * apart, so a newly handled errno may need a case in both.
 */
#include "base/platform_error.h"

#include <cerrno>

#include "base/shown_path.h"

namespace velmora {

int ErrorNumberFromErrno(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
            return kErrFileNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
        case EEXIST:
            return kErrPathFileAccess;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return kErrDiskFull;
        case EIO:
            return kErrDeviceIo;
        case ENAMETOOLONG:
        case EILSEQ:
            return kErrBadFileName;
        // ENOMEM, EMFILE, ENFILE, ELOOP and EPIPE land here too, though Describe has sentences for
        // them; 0 is not taken as success and also gives kErrOther.
        default:
            return kErrOther;
    }
}

namespace {

std::string Describe(int err) {
    switch (err) {
        case ENOENT:
            return "Datoteka ili direktorij ne postoji";
        case ENOTDIR:
            return "Dio putanje nije direktorij";
        case EACCES:
        case EPERM:
            return "Pristup nije dozvoljen";
        case EROFS:
            return "Medij je samo za čitanje";
        case EISDIR:
            return "Putanja je direktorij, a ne datoteka";
        case ETXTBSY:
            return "Datoteka je zauzeta";
        case EEXIST:
            return "Datoteka već postoji";
        case ENOSPC:
            return "Disk je pun";
        case EDQUOT:
            return "Prekoračena je kvota diska";
        case EFBIG:
            return "Datoteka je prevelika";
        case EIO:
            return "Greška ulaza ili izlaza na uređaju";
        case ENAMETOOLONG:
            return "Ime datoteke je predugo";
        case EILSEQ:
            return "Neispravno ime datoteke";
        case ENOMEM:
            return "Nema dovoljno memorije";
        case EMFILE:
        case ENFILE:
            return "Previše otvorenih datoteka";
        case ELOOP:
            return "Previše simboličkih veza u putanji";
        case EPIPE:
            return "Drugi kraj cijevi je zatvoren";
        default:
            // The raw value goes into the text because kErrOther no longer tells which errno it
            // was.
            return "Greška sustava (broj " + std::to_string(err) + ")";
    }
}

}  // namespace

PlatformError ErrorFromErrno(int err, const std::string& what) {
    std::string text = Describe(err);
    // ENOENT with a/b reads "Datoteka ili direktorij ne postoji: a/b"; an empty name leaves the
    // sentence without a colon.
    if (!what.empty())
        text += ": " + ShownPath(what);
    return PlatformError(ErrorNumberFromErrno(err), text);
}

}  // namespace velmora
