#include "run/file_attributes.h"

#include <sys/stat.h>

#include <cerrno>

#include "tables/platform_error.h"

namespace velmora {
namespace {

struct stat StatNoLink(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        throw ErrorFromErrno(errno, path);
    if (S_ISLNK(st.st_mode))
        throw ErrorFromErrno(ENOENT, path);
    return st;
}

}  // namespace

bool IsReadOnly(const std::string& path) {
    // Only an ordinary file carries the attribute; anything else is refused by the read.
    const struct stat st = StatNoLink(path);
    return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

void SetAttributesNormal(const std::string& path) {
    const struct stat st = StatNoLink(path);
    if (::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0)
        throw ErrorFromErrno(errno, path);
}

}  // namespace velmora
