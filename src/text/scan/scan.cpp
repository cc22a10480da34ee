// The scanners: their tables prepared once, their loops in the form they were given.
#include "text/scan/scan.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "tables/codepage.h"

namespace velmora::fast {
namespace {

// A set of up to three bytes is found by comparing each byte with each member, two
// instructions a member for 32 bytes; a larger one by the flags of its high nibbles, whose
// cost grows with the nibbles it spans, not with its members.
constexpr std::size_t kMaxListed = 3;
// The vector filter of the searcher compares each of its two positions with at most two bytes:
// a letter and its case pair, the largest class of bytes that share a lower-case form.
constexpr std::size_t kCaseClass = 2;

// The bytes that match `byte`: itself, and where case does not count every byte of the same
// lower-case form.
std::vector<unsigned char> CaseClass(unsigned char byte, bool case_sensitive) {
    if (case_sensitive)
        return {byte};
    const auto& lower = Cp1250LowerTable();
    std::vector<unsigned char> members;
    for (int c = 0; c < 256; ++c) {
        if (lower[static_cast<unsigned char>(c)] == lower[byte])
            members.push_back(static_cast<unsigned char>(c));
    }
    return members;
}

// How rare a byte is in running text and its markup, lower is rarer: digits and signs,
// capitals, the less common small letters and the signs of tags, the common letters, and last
// blanks and line ends.
int Commonness(unsigned char c) {
    if (c == ' ' || c == '\r' || c == '\n' || c == '\t')
        return 5;
    if (std::string_view("<>=\"/").find(static_cast<char>(c)) != std::string_view::npos)
        return 3;
    if (c >= 'a' && c <= 'z')
        return std::string_view("etaoinsrhldcum").find(static_cast<char>(c)) ==
                       std::string_view::npos
                   ? 3
                   : 4;
    if ((c >= 'A' && c <= 'Z') || c >= 0x80)
        return 2;
    return 1;
}

}  // namespace

ByteMap IdentityByteMap() {
    ByteMap map{};
    for (int c = 0; c < 256; ++c)
        map[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c);
    return map;
}

BytePass::BytePass(const ByteMap& map, const ScanKernels& kernels) : kernels_(&kernels) {
    tables_.map = map;
    for (int hi = 0; hi < 16; ++hi) {
        std::array<unsigned char, 16> bytes{};
        bool changes = false;
        for (int lo = 0; lo < 16; ++lo) {
            const int c = hi * 16 + lo;
            bytes[static_cast<std::size_t>(lo)] = map[static_cast<std::size_t>(c)];
            changes = changes || map[static_cast<std::size_t>(c)] != c;
        }
        if (changes) {
            tables_.groups.push_back(static_cast<unsigned char>(hi));
            tables_.group_bytes.push_back(bytes);
        }
    }
}

void BytePass::Apply(char* data, std::size_t size) const {
    ApplyCopy(data, data, size);
}

void BytePass::ApplyCopy(char* dst, const char* src, std::size_t size) const {
    if (tables_.groups.empty()) {
        if (dst != src)
            std::memmove(dst, src, size);
        return;
    }
    kernels_->apply_map(tables_, dst, src, size);
}

ByteSetFinder::ByteSetFinder(const std::array<bool, 256>& members, const ScanKernels& kernels)
    : kernels_(&kernels) {
    tables_.members = members;
    for (int c = 0; c < 256; ++c) {
        if (members[static_cast<std::size_t>(c)])
            tables_.list.push_back(static_cast<unsigned char>(c));
    }
    if (tables_.list.size() > kMaxListed) {
        tables_.list.clear();
        for (int hi = 0; hi < 16; ++hi) {
            std::array<unsigned char, 16> flags{};
            bool any = false;
            for (int lo = 0; lo < 16; ++lo) {
                const bool member = members[static_cast<std::size_t>(hi * 16 + lo)];
                flags[static_cast<std::size_t>(lo)] = member ? 0xFF : 0;
                any = any || member;
            }
            if (any) {
                tables_.groups.push_back(static_cast<unsigned char>(hi));
                tables_.group_flags.push_back(flags);
            }
        }
    }
}

std::size_t ByteSetFinder::Find(const char* data, std::size_t size, std::size_t start) const {
    if (start >= size || (tables_.list.empty() && tables_.groups.empty()))
        return std::string_view::npos;
    if (tables_.list.size() == 1) {
        // One byte: memchr, which the C library runs vectorised on every processor.
        const void* at = std::memchr(data + start, tables_.list[0], size - start);
        return at == nullptr ? std::string_view::npos
                             : static_cast<std::size_t>(static_cast<const char*>(at) - data);
    }
    return kernels_->find_in_set(tables_, data, size, start);
}

void ByteSetFinder::FindAll(const char* data, std::size_t size, std::size_t start,
                            std::vector<std::size_t>& out) const {
    if (start >= size || (tables_.list.empty() && tables_.groups.empty()))
        return;
    kernels_->find_all_in_set(tables_, data, size, start, out);
}

Searcher::Searcher(std::string needle, bool case_sensitive, const ScanKernels& kernels)
    : kernels_(&kernels) {
    NeedleTables& t = tables_;
    t.needle = std::move(needle);
    t.case_sensitive = case_sensitive;
    const auto& lower = Cp1250LowerTable();
    if (!t.case_sensitive) {
        t.lowered = t.needle;
        for (char& c : t.lowered)
            c = static_cast<char>(lower[static_cast<unsigned char>(c)]);
    }
    if (t.needle.empty())
        return;
    // The two rarest positions, a class of one byte counting as rarer than one of two: the
    // commonness weighs four times a class member, and a class has fewer than four, so its
    // size only decides between bytes equally common.
    std::array<int, 256> class_size{};  // by lower-case form
    for (int c = 0; c < 256; ++c)
        ++class_size[lower[static_cast<unsigned char>(c)]];
    std::vector<int> cost;
    for (const char c : t.needle) {
        const auto b = static_cast<unsigned char>(c);
        cost.push_back(Commonness(b) * 4 + (t.case_sensitive ? 1 : class_size[lower[b]]));
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < t.needle.size(); ++i) {
        if (cost[i] < cost[best])
            best = i;
    }
    // The next rarest, a byte other than the rarest one where costs tie.
    auto key = [&](std::size_t i) { return std::pair(cost[i], t.needle[i] == t.needle[best]); };
    std::size_t second = best;
    for (std::size_t i = 0; i < t.needle.size(); ++i) {
        if (i != best && (second == best || key(i) < key(second)))
            second = i;
    }
    t.offset_a = std::min(best, second);
    t.offset_b = std::max(best, second);
    t.rare_is_a = t.offset_a == best;
    const std::vector<unsigned char> a =
        CaseClass(static_cast<unsigned char>(t.needle[t.offset_a]), t.case_sensitive);
    const std::vector<unsigned char> b =
        CaseClass(static_cast<unsigned char>(t.needle[t.offset_b]), t.case_sensitive);
    if (a.size() > kCaseClass || b.size() > kCaseClass)
        return;
    t.filter = true;
    t.class_a = {a.front(), a.back()};
    t.class_b = {b.front(), b.back()};
}

std::size_t Searcher::Find(std::string_view hay, std::size_t start) const {
    const std::size_t f = tables_.needle.size();
    if (f == 0 || f > hay.size() || start > hay.size() - f)
        return std::string_view::npos;
    return kernels_->find_needle(tables_, hay, start);
}

}  // namespace velmora::fast
