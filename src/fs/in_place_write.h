// Writing a file's new bytes over its old ones in place, while another program may append to
// it. The writer cannot stop such a program (only the file's owner may take a lease), so the
// write goes where appended bytes never are: over the old bytes, and at the file's end by
// appending writes of its own, whose landing places show whatever came between them, which is
// then put behind the new bytes. Shortening the file is its last step, after the new bytes are
// on the disk: where the file system can take bytes out of a file's middle (ext4, XFS: the
// collapse of whole blocks), it moves the bytes appended meanwhile with them, and nothing is
// lost; elsewhere the file is cut right after a last look at its length.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace velmora {

// The most a write in place holds in memory at once, of its new bytes or of a file's.
inline constexpr std::size_t kInPlaceStretch = std::size_t{1} << 20;

// The new bytes of a write in place: stretches held in memory, or the first `length` bytes of a
// file this run wrote them to (a stream's temporary file), read a stretch at a time.
class NewBytes {
  public:
    explicit NewBytes(const std::vector<std::string_view>& stretches);
    NewBytes(int fd, unsigned long long length);

    unsigned long long size() const { return size_; }
    // Hands the bytes [from, from + length) to sink, a stretch of at most kInPlaceStretch at a
    // time, in their order. Returns 0, the first value sink returned that was not 0, or the
    // errno value of a failed read.
    int Visit(unsigned long long from, unsigned long long length,
              const std::function<int(std::string_view)>& sink) const;

  private:
    const std::vector<std::string_view>* stretches_ = nullptr;
    int fd_ = -1;
    unsigned long long size_ = 0;
};

// Called after each step of WriteOverKeepingAppends that wrote to the file (tests append there).
using WriteStepHook = std::function<void()>;

// Writes bytes over the file (fd, open for reading and writing, not for appending; old_size
// bytes long when the call begins, which nobody but appenders changes meanwhile), so that it
// holds them followed by every byte appended since, in their order. Until the file holds all
// the new bytes it is never shorter than old_size, and where it ends up shorter, the new bytes
// are on the disk before it is cut. Returns 0 or an errno value (the file is then neither old
// nor new: the caller puts the old bytes back).
int WriteOverKeepingAppends(int fd, unsigned long long old_size, const NewBytes& bytes,
                            const WriteStepHook* hook = nullptr);

// The bytes [from, from + length) of fd copied to [to, to + length) of fd, the two ranges
// possibly overlapping, a stretch at a time. Returns 0 or an errno value.
int MoveWithinFile(int fd, unsigned long long from, unsigned long long to,
                   unsigned long long length);

// Hands the bytes [offset, offset + length) of the file fd to sink, a stretch of at most
// kInPlaceStretch at a time, in their order. Returns 0, the first value sink returned that was
// not 0, the errno value of a failed read, or ENODATA when the file ends before.
int VisitFile(int fd, unsigned long long offset, unsigned long long length,
              const std::function<int(std::string_view)>& sink);

// Writes all of bytes at offset. Returns 0 or an errno value.
int WriteAllAt(int fd, std::string_view bytes, unsigned long long offset);

// Reads [offset, offset + size) into out (resized to what was read, fewer only at the end of
// the file). Returns 0 or an errno value.
int ReadAllAt(int fd, std::string& out, std::size_t size, unsigned long long offset);

}  // namespace velmora
