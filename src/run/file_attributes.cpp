#include "run/file_attributes.h"

#include <sys/stat.h>

#include <cerrno>

#include "tables/platform_error.h"

namespace velmora {
namespace {

struct stat StatOrdinaryFile(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        throw ErrorFromErrno(errno, path);
    if (!S_ISREG(st.st_mode))
        throw ErrorFromErrno(ENOENT, path);
    return st;
}

}  // namespace

bool IsReadOnly(const std::string& path) {
    return (StatOrdinaryFile(path).st_mode & S_IWUSR) == 0;
}

void SetAttributesNormal(const std::string& path) {
    const struct stat st = StatOrdinaryFile(path);
    if (::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0)
        throw ErrorFromErrno(errno, path);
}

}  // namespace velmora
