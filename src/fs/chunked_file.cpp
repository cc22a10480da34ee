/*
 * Streams a file's bytes in and its new bytes out to a temporary file, holding no more than a
 * fixed block of its own in memory. The reader is drained with ReadMore, then Finish checks it and
 * yields the identity that later checks compare against. The writer takes CopyOld first, if at
 * all, then Append calls, and its Finish hands the temporary file over as a PreparedRewrite. A
 * failed write is rolled back to the writer's byte count, so that count moves only after a write
 * has succeeded.
 */
#include "fs/chunked_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "base/platform_error.h"
#include "base/shown_path.h"
#include "fs/inode_flags.h"
#include "fs/pass_on.h"

namespace velmora {

// From fs/rewrite.cpp: the temporary file as a rewrite makes it, what a full disk frees, and a
// write of stretches.
UniqueFd CreateRewriteTemporary(const FolderRef& folder, const std::string& name,
                                const RewriteContext& context, std::string& tmp_name);
void ReleaseRewriteSpace(const RewriteContext& context);
int WriteStretches(int fd, const std::vector<std::string_view>& stretches);

namespace {

constexpr std::size_t kCompareBlock = std::size_t{64} << 10;

// A used-up quota counts as a full disk, since freeing files can help with either.
bool DiskFull(int err) {
    return err == ENOSPC || err == EDQUOT;
}

}  // namespace

ChunkedRead::ChunkedRead(const FolderRef& folder, const std::string& name)
    : path_(folder.PathOf(name)), fd_(OpenFileTextIn(folder, name, opened_)) {
    MarkReadForRewrite(fd_.get(), path_);
    // Read once from the start to the end: the system may read ahead all the more.
    ::posix_fadvise(fd_.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
}

// A single pread may return fewer bytes than asked, so the loop goes on until the buffer is full
// or the file ends. Explicit offsets leave the descriptor's own position alone, and offset_ moves
// only when the loop ends without an error.
std::size_t ChunkedRead::ReadMore(char* into, std::size_t most) {
    std::size_t got = 0;
    while (got < most) {
        const ssize_t n =
            ::pread(fd_.get(), into + got, most - got, static_cast<off_t>(offset_ + got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw ErrorFromErrno(errno, path_);
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    offset_ += got;
    return got;
}

FileIdentity ChunkedRead::Finish(int shortfall) {
    const long long length = opened_.st_size;
    // Clamped at zero for files shorter than the shortfall. With a length of 1000 and a shortfall
    // of 1, a read of 998 bytes fails here, while 999 goes on to the check against the present
    // size.
    const long long wanted = length > shortfall ? length - shortfall : 0;
    if (static_cast<long long>(offset_) < wanted)
        throw PlatformError(kErrInputPastEnd,
                            "Čitanje je preko kraja datoteke: " + ShownPath(path_));
    struct stat after {};
    if (::fstat(fd_.get(), &after) != 0)
        throw ErrorFromErrno(errno, path_);
    // Read over a while, the file must not have changed in it: not its length, nor its bytes.
    if (static_cast<unsigned long long>(after.st_size) != offset_ ||
        after.st_mtim.tv_sec != opened_.st_mtim.tv_sec ||
        after.st_mtim.tv_nsec != opened_.st_mtim.tv_nsec)
        throw PlatformError(kErrInputPastEnd,
                            "Datoteka se mijenja tijekom čitanja: " + ShownPath(path_));
    return IdentityOfStatus(after);
}

bool ChunkedRead::Holds(const std::vector<std::string_view>& stretches,
                        unsigned long long offset) const {
    std::string block(kCompareBlock, '\0');
    for (std::string_view stretch : stretches) {
        while (!stretch.empty()) {
            const std::size_t want = std::min(stretch.size(), block.size());
            const ssize_t got = ::pread(fd_.get(), block.data(), want, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR)
                continue;
            // Reaching the end of the file inside a stretch counts as a difference. Bytes after
            // the last stretch are not looked at; EndsAt covers those.
            if (got <= 0)
                return false;
            const std::size_t n = static_cast<std::size_t>(got);
            if (stretch.compare(0, n, std::string_view(block.data(), n)) != 0)
                return false;
            stretch.remove_prefix(n);
            offset += n;
        }
    }
    return true;
}

// The change time is not compared, so a mode change made through SetAttributesNormalOf does not
// count as an altered file.
bool ChunkedRead::EndsAt(unsigned long long length, const FileIdentity& identity) const {
    struct stat st {};
    if (length != identity.size || ::fstat(fd_.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<unsigned long long>(st.st_ino) != identity.inode ||
        static_cast<unsigned long long>(st.st_size) != identity.size ||
        st.st_mtim.tv_sec != identity.modify_seconds ||
        st.st_mtim.tv_nsec != identity.modify_nanoseconds)
        return false;
    char byte = 0;
    return ::pread(fd_.get(), &byte, 1, static_cast<off_t>(length)) == 0;
}

ChunkedRewrite::ChunkedRewrite(const FolderRef& folder, const std::string& name,
                               const RewriteContext& context, std::function<bool()> more_space)
    : folder_(folder),
      path_(folder.PathOf(name)),
      context_(context),
      more_space_(std::move(more_space)) {
    try {
        fd_ = CreateRewriteTemporary(folder, name, context, tmp_name_);
    } catch (const PlatformError& error) {
        // Only a full disk gets a second try, and only when more_space_ is set and reports that it
        // freed something. A failure of that second try goes to the caller.
        if (error.number() != kErrDiskFull || !more_space_ || !more_space_())
            throw;
        fd_ = CreateRewriteTemporary(folder, name, context, tmp_name_);
    }
}

template <typename Write>
void ChunkedRewrite::Retrying(Write write) {
    int err = write();
    // Space the run holds first (files replaced but not yet freed), then what the caller can
    // free (rewrites waiting for their renames): each time from the bytes written before.
    for (int attempt = 0; DiskFull(err) && attempt < 2; ++attempt) {
        if (attempt == 0)
            ReleaseRewriteSpace(context_);
        else if (!more_space_ || !more_space_())
            break;
        // The failed write may have left part of its bytes. With 100 bytes counted and 30 more
        // written before the failure, the file is cut back to 100 and the position is set there
        // too, since truncation does not move it. If either call fails, err still holds the
        // disk-full error, which is thrown below.
        if (::ftruncate(fd_.get(), static_cast<off_t>(written_)) != 0 ||
            ::lseek(fd_.get(), static_cast<off_t>(written_), SEEK_SET) < 0)
            break;
        err = write();
    }
    if (err != 0) {
        Drop();
        throw ErrorFromErrno(err, path_);
    }
}

void ChunkedRewrite::CopyOld(int read_fd, unsigned long long length) {
    if (length == 0)
        return;
    Retrying([&]() -> int {
        // Both counters live inside the lambda, so a retry copies from the first byte again after
        // the file was cut back.
        off_t from = 0;
        unsigned long long left = length;
        while (left > 0) {
            const ssize_t n = ::copy_file_range(read_fd, &from, fd_.get(), nullptr, left, 0);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                // These errors are taken to mean that this kind of copy is not available here.
                // Bytes already copied stay, and the loop below carries on from the same from and
                // left.
                if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
                    return errno;
                break;  // the bytes go through this program instead
            }
            if (n == 0)
                return EIO;  // the file read is shorter than what it held
            left -= static_cast<unsigned long long>(n);
        }
        std::string block(kCompareBlock, '\0');
        while (left > 0) {
            const ssize_t n = ::pread(
                read_fd, block.data(),
                static_cast<std::size_t>(std::min<unsigned long long>(left, block.size())), from);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n < 0 ? errno : EIO;
            if (const int err = WriteStretches(
                    fd_.get(), {std::string_view(block.data(), static_cast<std::size_t>(n))}))
                return err;
            from += n;
            left -= static_cast<unsigned long long>(n);
        }
        return 0;
    });
    written_ += length;
}

void ChunkedRewrite::Append(const std::vector<std::string_view>& stretches) {
    unsigned long long length = 0;
    for (const std::string_view stretch : stretches)
        length += stretch.size();
    if (length == 0)
        return;
    Retrying([&] { return WriteStretches(fd_.get(), stretches); });
    // On their way to the disk while the next ones are made: the sync before the rename finds
    // little left to send.
    ::sync_file_range(fd_.get(), static_cast<off_t>(written_), static_cast<off_t>(length),
                      SYNC_FILE_RANGE_WRITE);
    written_ += length;
}

// Passing things on before the bytes are complete shows early whether a rename will do. A false
// answer leaves the temporary file in place, so its bytes can still be read through fd(); an error
// removes it.
bool ChunkedRewrite::KeepsEverything(int read_fd, const FileIdentity& identity) {
    const unsigned flags = InodeFlagsOf(read_fd);
    try {
        RefuseUnwritableFlags(flags, path_);
    } catch (const PlatformError&) {
        Drop();
        throw;
    }
    bool kept = false;
    if (const int err = PassOnEverything(fd_.get(), read_fd, identity, flags, kept)) {
        Drop();
        throw ErrorFromErrno(err, path_);
    }
    return kept;
}

PreparedRewrite ChunkedRewrite::Finish(int read_fd, const FileIdentity& identity) {
    PreparedRewrite prepared;
    bool kept = false;
    if (const int err =
            PassOnEverything(fd_.get(), read_fd, identity, InodeFlagsOf(read_fd), kept)) {
        Drop();
        throw ErrorFromErrno(err, path_);
    }
    if (!kept) {
        Drop();
        prepared.in_place_ = true;
        return prepared;
    }
    // Held open, and so locked against other runs' sweeps, until it takes the name.
    prepared.fd_ = std::move(fd_);
    prepared.folder_fd_ = folder_.fd();
    // With the name swapped for an empty string, the destructor's Drop has nothing to unlink and
    // the file outlives this object.
    prepared.name_ = std::exchange(tmp_name_, std::string());  // the object removes it now
    return prepared;
}

// May be called more than once: the cleared name prevents a second unlink, which could hit a newer
// file of the same name.
void ChunkedRewrite::Drop() {
    fd_.Reset();
    if (!tmp_name_.empty())
        ::unlinkat(folder_.fd(), tmp_name_.c_str(), 0);
    tmp_name_.clear();
}

}  // namespace velmora
