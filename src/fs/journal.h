// The journal of a write in place: a hidden file beside the page, ".<name>.vlm-old-<12 of
// 0-9a-v>", whose head names the page (its name, its inode and when that was made), the lengths
// and hashes of its old and new bytes, and which holds the old bytes after the head. Made,
// written and read a stretch at a time; only fs/in_place.cpp and the sweep of leftovers use it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// The hash the journal keeps of the old and the new bytes, taken a stretch at a time.
class JournalHash {
  public:
    void Add(std::string_view bytes);
    std::uint64_t value() const { return hash_; }

  private:
    std::uint64_t hash_ = 14695981039346656037ull;  // FNV-1a
};

struct JournalHead {
    int version = 2;
    unsigned long long inode = 0;
    // When the page was made (its birth time), where the file system says: an inode number
    // alone may be given to a new file at once. 0 and 0 where it does not.
    long long born_seconds = 0;
    long long born_nanoseconds = 0;
    unsigned long long old_size = 0;
    std::uint64_t old_hash = 0;
    unsigned long long new_size = 0;
    std::uint64_t new_hash = 0;
    std::string target;  // the page's name in the folder
};

// The head as a run writes it (version 2: every number of a fixed width, so that its length is
// known before the hashes are).
std::string FormatJournalHead(const JournalHead& head);

// The most bytes a head takes: what a sweep reads of a journal before it knows it for one.
inline constexpr std::size_t kLongestJournalHead = 512;

// The head at the start of bytes, in the exact form a run writes it (version 2, or version 1
// of earlier runs); its length in head_length. False for anything else.
bool ParseJournalHead(std::string_view bytes, JournalHead& head, std::size_t& head_length);

// The journal's name for a page, random in its last 12 characters.
std::string JournalNameFor(const std::string& target);

// The start of the name of the page a journal's name is for: the whole name when the journal
// could hold it, else its first 180 bytes (long): then any name that begins so may be it.
std::string JournalTargetPrefix(std::string_view journal, bool& whole);

}  // namespace velmora
