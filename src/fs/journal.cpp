/*
 * Turns a journal's head into text and back, and builds and takes apart the journal's file name.
 * Reading leans on writing: a parsed head counts only if formatting it again gives the same bytes,
 * so a change to either format must be made on both sides. Nothing is shared between calls except
 * the running value inside a JournalHash.
 */
#include "fs/journal.h"

#include <cstdio>
#include <random>

namespace velmora {
namespace {

constexpr std::string_view kMark = ".vlm-old-";
constexpr std::size_t kSuffixLength = 12;
// Keeps the name within the usual 255-byte limit: a dot, 180 bytes, the 9-byte mark and 12
// characters make at most 202.
constexpr std::size_t kTargetBytes = 180;
constexpr std::string_view kSuffixDigits = "0123456789abcdefghijklmnopqrstuv";
constexpr std::string_view kHeadV1 = "velmora journal 1\n";
constexpr std::string_view kHeadV2 = "velmora journal 2\n";

std::string NumbersV1(const JournalHead& head) {
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "inode=%llu\nold=%llu %016llx\nnew=%llu %016llx\n",
                  head.inode, head.old_size, static_cast<unsigned long long>(head.old_hash),
                  head.new_size, static_cast<unsigned long long>(head.new_hash));
    return std::string(kHeadV1) + numbers;
}

// The numbers take 147 bytes whatever their values, so a head first written with zero hashes can
// be overwritten by the final one without moving the old bytes behind it.
std::string NumbersV2(const JournalHead& head) {
    char numbers[200];
    std::snprintf(numbers, sizeof numbers,
                  "inode=%020llu\nborn=%020lld.%09lld\nold=%020llu %016llx\nnew=%020llu %016llx\n",
                  head.inode, head.born_seconds, head.born_nanoseconds, head.old_size,
                  static_cast<unsigned long long>(head.old_hash), head.new_size,
                  static_cast<unsigned long long>(head.new_hash));
    return std::string(kHeadV2) + numbers;
}

std::string WithName(std::string numbers, const std::string& target) {
    return numbers + "name=" + std::to_string(target.size()) + ":" + target + "\n\n";
}

}  // namespace

void JournalHash::Add(std::string_view bytes) {
    std::uint64_t hash = hash_;
    for (const char c : bytes) {
        // The cast matters where char is signed: a byte from 0x80 up would otherwise be
        // sign-extended and flip the upper bits too.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    hash_ = hash;
}

// Version 1 has no birth time; it is still formatted so that ParseJournalHead can compare an
// earlier run's head.
std::string FormatJournalHead(const JournalHead& head) {
    return WithName(head.version == 1 ? NumbersV1(head) : NumbersV2(head), head.target);
}

// On false, head may be partly filled and must not be used.
bool ParseJournalHead(std::string_view bytes, JournalHead& head, std::size_t& head_length) {
    head = JournalHead();
    const std::string text(bytes.substr(0, kLongestJournalHead));
    unsigned long long old_hash = 0;
    unsigned long long new_hash = 0;
    unsigned long long name_length = 0;
    int used = 0;
    if (text.compare(0, kHeadV2.size(), kHeadV2) == 0) {
        const std::string rest = text.substr(kHeadV2.size());
        // Eight values are converted; %n stores the offset just past the colon and is not counted.
        if (std::sscanf(rest.c_str(),
                        "inode=%20llu\nborn=%20lld.%9lld\nold=%20llu %16llx\nnew=%20llu %16llx\n"
                        "name=%3llu:%n",
                        &head.inode, &head.born_seconds, &head.born_nanoseconds, &head.old_size,
                        &old_hash, &head.new_size, &new_hash, &name_length, &used) != 8)
            return false;
        head.version = 2;
        used += static_cast<int>(kHeadV2.size());
    } else if (text.compare(0, kHeadV1.size(), kHeadV1) == 0) {
        const std::string rest = text.substr(kHeadV1.size());
        if (std::sscanf(rest.c_str(), "inode=%llu\nold=%llu %16llx\nnew=%llu %16llx\nname=%llu:%n",
                        &head.inode, &head.old_size, &old_hash, &head.new_size, &new_hash,
                        &name_length, &used) != 6)
            return false;
        head.version = 1;
        used += static_cast<int>(kHeadV1.size());
    } else {
        return false;
    }
    if (used <= 0 || name_length == 0 || name_length > 255)
        return false;
    const std::size_t start = static_cast<std::size_t>(used);
    // The 2 is for the two newlines that end the head.
    if (text.size() < start + name_length + 2)
        return false;
    head.target = text.substr(start, name_length);
    // The target must be a plain entry of the journal's own folder, never a path out of it.
    if (head.target.find('/') != std::string::npos || head.target.find('\0') != std::string::npos ||
        head.target == "." || head.target == "..")
        return false;
    head.old_hash = old_hash;
    head.new_hash = new_hash;
    head_length = start + name_length + 2;
    // Exactly as a run writes it: no sign, space or leading digit more or less.
    return FormatJournalHead(head) == text.substr(0, head_length);
}

std::string JournalNameFor(const std::string& target) {
    std::random_device device;
    std::uint64_t bits = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    std::string name = "." + target.substr(0, kTargetBytes) + std::string(kMark);
    for (std::size_t i = 0; i < kSuffixLength; ++i) {
        // Each character takes 5 bits, 60 of the 64 in all: 10 gives 'a', 31 gives 'v'.
        name += kSuffixDigits[bits & 31];
        bits >>= 5;
    }
    return name;
}

// Goes by lengths alone, without looking for the mark: a 26-byte name yields the 4 bytes after the
// dot.
std::string JournalTargetPrefix(std::string_view journal, bool& whole) {
    const std::size_t tail = kMark.size() + kSuffixLength;
    if (journal.size() < 2 + tail) {
        whole = false;
        return std::string();
    }
    const std::string_view target = journal.substr(1, journal.size() - 1 - tail);
    // Exactly 180 bytes may be a full name or a cut one, so it counts as not whole.
    whole = target.size() < kTargetBytes;
    return std::string(target);
}

}  // namespace velmora
