#include "fs/in_place_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

namespace velmora {
namespace {

int SizeOf(int fd, unsigned long long& size) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errno;
    size = static_cast<unsigned long long>(st.st_size);
    return 0;
}

void Step(const WriteStepHook* hook) {
    if (hook != nullptr && *hook)
        (*hook)();
}

// The new bytes [from, from + length) written at offset `at`.
int WriteNewAt(int fd, const NewBytes& bytes, unsigned long long from, unsigned long long length,
               unsigned long long at) {
    return bytes.Visit(from, length, [&](std::string_view piece) {
        const int err = WriteAllAt(fd, piece, at);
        at += piece.size();
        return err;
    });
}

// The new bytes [from, from + length) put at the end of the file, which was `start` long when
// this began. Each write lands wherever the end is at that moment, so bytes that another
// program appends meanwhile may come before or between them; where they did, they are moved
// behind the new bytes (the last first, each from its end backwards), and the new bytes are
// written in their place. Only bytes below the end the writes reached are touched there, so
// whatever is appended during that stays where it lands.
int AppendInOrder(int fd, unsigned long long start, const NewBytes& bytes,
                  unsigned long long from, unsigned long long length, const WriteStepHook* hook) {
    if (length == 0)
        return 0;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_APPEND) != 0)
        return errno;
    struct Landed {
        unsigned long long offset;
        unsigned long long length;
    };
    std::vector<Landed> landed;
    int err = bytes.Visit(from, length, [&](std::string_view piece) {
        while (!piece.empty()) {
            const ssize_t n = ::write(fd, piece.data(), piece.size());
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            const off_t end = ::lseek(fd, 0, SEEK_CUR);
            if (end < 0)
                return errno;
            landed.push_back({static_cast<unsigned long long>(end) - static_cast<std::size_t>(n),
                              static_cast<unsigned long long>(n)});
            piece.remove_prefix(static_cast<std::size_t>(n));
            Step(hook);
        }
        return 0;
    });
    if (::fcntl(fd, F_SETFL, flags) != 0 && err == 0)
        err = errno;
    if (err != 0)
        return err;
    // The bytes of others that came before or between the new ones.
    std::vector<Landed> foreign;
    unsigned long long expected = start;
    for (const Landed& piece : landed) {
        if (piece.offset > expected)
            foreign.push_back({expected, piece.offset - expected});
        expected = piece.offset + piece.length;
    }
    if (foreign.empty())
        return 0;
    unsigned long long before = 0;  // foreign bytes before each one
    std::vector<unsigned long long> targets;
    for (const Landed& piece : foreign) {
        targets.push_back(start + length + before);
        before += piece.length;
    }
    for (std::size_t i = foreign.size(); i-- > 0;) {
        if (const int move_error =
                MoveWithinFile(fd, foreign[i].offset, targets[i], foreign[i].length))
            return move_error;
    }
    if (const int write_error = WriteNewAt(fd, bytes, from, length, start))
        return write_error;
    Step(hook);
    return 0;
}

// The file from `own_end` on (the bytes others appended) moved to `to` on, until a look at its
// length finds nothing more, and the file then cut behind them: the one step in which bytes
// appended after that look are lost, the moment between the look and the cut. The new bytes
// before `to` are on the disk first.
int MoveAppendedAndCut(int fd, unsigned long long own_end, unsigned long long to,
                       const WriteStepHook* hook) {
    unsigned long long moved = 0;
    bool synced = false;
    for (;;) {
        unsigned long long size = 0;
        if (const int err = SizeOf(fd, size))
            return err;
        if (size > own_end + moved) {
            const unsigned long long more = size - own_end - moved;
            if (const int err = MoveWithinFile(fd, own_end + moved, to + moved, more))
                return err;
            moved += more;
            Step(hook);
            continue;
        }
        if (synced)
            break;
        // The new bytes on the disk before the file gets shorter: a power cut then leaves it
        // complete, or at least as long as before.
        if (::fdatasync(fd) != 0)
            return errno;
        synced = true;
        Step(hook);
    }
    if (::ftruncate(fd, static_cast<off_t>(to + moved)) != 0)
        return errno;
    Step(hook);
    return 0;
}

// A shorter file by taking whole blocks out of its start, which moves everything after them,
// the bytes appended meanwhile among them, in one step of the file system: the new bytes but
// their last `tail` go right behind the blocks, their tail at the end as an append, the new
// bytes are synced, and the blocks go. False where the file system cannot take them out; the
// file then holds the new bytes from `blocks` on and may be written over from its start.
bool CollapseToShorter(int fd, unsigned long long old_size, const NewBytes& bytes,
                       const WriteStepHook* hook, int& err, unsigned long long& own_end) {
    const unsigned long long length = bytes.size();
    struct statvfs fs {};
    if (::fstatvfs(fd, &fs) != 0 || fs.f_bsize == 0)
        return false;
    const unsigned long long block = fs.f_bsize;
    const unsigned long long cut = old_size - length;
    const unsigned long long blocks = (cut + block - 1) / block * block;
    const unsigned long long tail = blocks - cut;
    // The range taken out must end before the end of the file.
    if (length <= tail)
        return false;
    own_end = old_size;
    if ((err = WriteNewAt(fd, bytes, 0, length - tail, blocks)) != 0)
        return true;
    Step(hook);
    if ((err = AppendInOrder(fd, old_size, bytes, length - tail, tail, hook)) != 0)
        return true;
    own_end = old_size + tail;
    if (::fdatasync(fd) != 0) {
        err = errno;
        return true;
    }
    Step(hook);
    if (::fallocate(fd, FALLOC_FL_COLLAPSE_RANGE, 0, static_cast<off_t>(blocks)) == 0) {
        Step(hook);
        return true;
    }
    if (errno != EOPNOTSUPP && errno != EINVAL && errno != ENOSYS)
        err = errno;
    return err != 0;
}

}  // namespace

NewBytes::NewBytes(const std::vector<std::string_view>& stretches) : stretches_(&stretches) {
    for (const std::string_view stretch : stretches)
        size_ += stretch.size();
}

NewBytes::NewBytes(int fd, unsigned long long length) : fd_(fd), size_(length) {}

int NewBytes::Visit(unsigned long long from, unsigned long long length,
                    const std::function<int(std::string_view)>& sink) const {
    if (stretches_ != nullptr) {
        unsigned long long at = 0;
        for (const std::string_view stretch : *stretches_) {
            const unsigned long long end = at + stretch.size();
            if (length > 0 && end > from) {
                const std::size_t skip = static_cast<std::size_t>(from > at ? from - at : 0);
                std::string_view piece = stretch.substr(skip);
                if (piece.size() > length)
                    piece = piece.substr(0, static_cast<std::size_t>(length));
                while (!piece.empty()) {
                    const std::string_view part = piece.substr(0, kInPlaceStretch);
                    if (const int err = sink(part))
                        return err;
                    piece.remove_prefix(part.size());
                    from += part.size();
                    length -= part.size();
                }
            }
            at = end;
        }
        return 0;
    }
    const int err = VisitFile(fd_, from, length, sink);
    return err == ENODATA ? EIO : err;  // shorter than the bytes written to it
}

int VisitFile(int fd, unsigned long long offset, unsigned long long length,
              const std::function<int(std::string_view)>& sink) {
    std::string buffer;
    for (unsigned long long done = 0; done < length;) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<unsigned long long>(length - done, kInPlaceStretch));
        if (const int err = ReadAllAt(fd, buffer, want, offset + done))
            return err;
        if (buffer.size() != want)
            return ENODATA;
        if (const int err = sink(buffer))
            return err;
        done += want;
    }
    return 0;
}

int WriteAllAt(int fd, std::string_view bytes, unsigned long long offset) {
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        offset += static_cast<unsigned long long>(n);
    }
    return 0;
}

int ReadAllAt(int fd, std::string& out, std::size_t size, unsigned long long offset) {
    out.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n =
            ::pread(fd, out.data() + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            out.resize(done);
            return errno;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    out.resize(done);
    return 0;
}

int MoveWithinFile(int fd, unsigned long long from, unsigned long long to,
                   unsigned long long length) {
    if (from == to || length == 0)
        return 0;
    std::string buffer;
    unsigned long long done = 0;
    while (done < length) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<unsigned long long>(length - done, kInPlaceStretch));
        // Moving towards the end, the last stretch first, so that nothing is overwritten
        // before it is read.
        const unsigned long long at = to > from ? length - done - want : done;
        if (const int err = ReadAllAt(fd, buffer, want, from + at))
            return err;
        if (buffer.size() != want)
            return EIO;
        if (const int err = WriteAllAt(fd, buffer, to + at))
            return err;
        done += want;
    }
    return 0;
}

int WriteOverKeepingAppends(int fd, unsigned long long old_size, const NewBytes& bytes,
                            const WriteStepHook* hook) {
    const unsigned long long length = bytes.size();
    if (length >= old_size) {
        // Over the old bytes, then the rest at the end.
        if (const int err = WriteNewAt(fd, bytes, 0, old_size, 0))
            return err;
        Step(hook);
        return AppendInOrder(fd, old_size, bytes, old_size, length - old_size, hook);
    }
    int err = 0;
    unsigned long long own_end = old_size;
    if (CollapseToShorter(fd, old_size, bytes, hook, err, own_end))
        return err;
    if ((err = WriteNewAt(fd, bytes, 0, length, 0)) != 0)
        return err;
    Step(hook);
    return MoveAppendedAndCut(fd, own_end, length, hook);
}

}  // namespace velmora
