#include "text/scan_fast.h"

#include <atomic>
#include <cstring>

#include "tables/codepage.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VELMORA_X86_VECTOR 1
#else
#define VELMORA_X86_VECTOR 0
#endif

namespace velmora::fast {
namespace {

constexpr std::size_t kMaxClass = 3;

std::atomic<bool> vector_allowed{true};

#if VELMORA_X86_VECTOR
bool CpuHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has && vector_allowed.load(std::memory_order_relaxed);
}

__attribute__((target("avx2"))) std::size_t ApplyGroupsAvx2(
    char* data, std::size_t size, const std::vector<unsigned char>& groups,
    const std::vector<std::array<unsigned char, 16>>& group_bytes) {
    constexpr std::size_t kMaxGroups = 16;
    __m256i keys[kMaxGroups];
    __m256i tables[kMaxGroups];
    const std::size_t count = groups.size();
    for (std::size_t g = 0; g < count; ++g) {
        keys[g] = _mm256_set1_epi8(static_cast<char>(groups[g]));
        __m128i t;
        std::memcpy(&t, group_bytes[g].data(), 16);
        tables[g] = _mm256_broadcastsi128_si256(t);
    }
    const __m256i low_nibble = _mm256_set1_epi8(0x0F);
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
        __m256i hi = _mm256_and_si256(_mm256_srli_epi16(v, 4), low_nibble);
        __m256i lo = _mm256_and_si256(v, low_nibble);
        __m256i out = v;
        for (std::size_t g = 0; g < count; ++g) {
            __m256i in_group = _mm256_cmpeq_epi8(hi, keys[g]);
            __m256i mapped = _mm256_shuffle_epi8(tables[g], lo);
            out = _mm256_blendv_epi8(out, mapped, in_group);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(data + i), out);
    }
    return i;
}

// Candidates are the positions p at or after start where hay[p] is in the first class and
// hay[p + last_offset] in the last class; each is checked whole, leftmost first. Returns the
// match, npos when none, or the position where the scalar tail must go on (*resume).
template <typename Matches>
__attribute__((target("avx2"))) std::size_t FindAvx2(std::string_view hay, std::size_t start,
                                                     std::size_t last_offset,
                                                     const std::vector<unsigned char>& first,
                                                     const std::vector<unsigned char>& last,
                                                     const Matches& matches, std::size_t* resume) {
    __m256i f[kMaxClass];
    __m256i l[kMaxClass];
    for (std::size_t k = 0; k < first.size(); ++k)
        f[k] = _mm256_set1_epi8(static_cast<char>(first[k]));
    for (std::size_t k = 0; k < last.size(); ++k)
        l[k] = _mm256_set1_epi8(static_cast<char>(last[k]));
    const char* base = hay.data();
    std::size_t p = start;
    for (; p + last_offset + 32 <= hay.size(); p += 32) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + p));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + p + last_offset));
        __m256i ma = _mm256_cmpeq_epi8(a, f[0]);
        for (std::size_t k = 1; k < first.size(); ++k)
            ma = _mm256_or_si256(ma, _mm256_cmpeq_epi8(a, f[k]));
        __m256i mb = _mm256_cmpeq_epi8(b, l[0]);
        for (std::size_t k = 1; k < last.size(); ++k)
            mb = _mm256_or_si256(mb, _mm256_cmpeq_epi8(b, l[k]));
        auto bits = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(ma, mb)));
        while (bits != 0) {
            const std::size_t q = p + static_cast<std::size_t>(__builtin_ctz(bits));
            if (matches(base + q))
                return q;
            bits &= bits - 1;
        }
    }
    *resume = p;
    return std::string_view::npos;
}
#endif

std::vector<unsigned char> CaseClass(unsigned char byte, bool ignore_case) {
    if (!ignore_case)
        return {byte};
    const auto& lower = Cp1250LowerTable();
    std::vector<unsigned char> members;
    for (int c = 0; c < 256; ++c) {
        if (lower[static_cast<unsigned char>(c)] == lower[byte])
            members.push_back(static_cast<unsigned char>(c));
    }
    return members;
}

}  // namespace

bool HasVectorPath() {
#if VELMORA_X86_VECTOR
    return CpuHasAvx2();
#else
    return false;
#endif
}

void UseVectorPath(bool on) {
    vector_allowed.store(on, std::memory_order_relaxed);
}

ByteMap IdentityByteMap() {
    ByteMap map{};
    for (int c = 0; c < 256; ++c)
        map[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c);
    return map;
}

BytePass::BytePass(const ByteMap& map) : map_(map) {
    for (int hi = 0; hi < 16; ++hi) {
        std::array<unsigned char, 16> bytes{};
        bool changes = false;
        for (int lo = 0; lo < 16; ++lo) {
            const int c = hi * 16 + lo;
            bytes[static_cast<std::size_t>(lo)] = map[static_cast<std::size_t>(c)];
            changes = changes || map[static_cast<std::size_t>(c)] != c;
        }
        if (changes) {
            groups_.push_back(static_cast<unsigned char>(hi));
            group_bytes_.push_back(bytes);
        }
    }
}

void BytePass::Apply(char* data, std::size_t size) const {
    if (groups_.empty())
        return;
    std::size_t i = 0;
#if VELMORA_X86_VECTOR
    if (CpuHasAvx2())
        i = ApplyGroupsAvx2(data, size, groups_, group_bytes_);
#endif
    for (; i < size; ++i)
        data[i] = static_cast<char>(map_[static_cast<unsigned char>(data[i])]);
}

Searcher::Searcher(std::string needle, bool ignore_case)
    : needle_(std::move(needle)), ignore_case_(ignore_case) {
    if (ignore_case_) {
        const auto& lower = Cp1250LowerTable();
        lowered_ = needle_;
        for (char& c : lowered_)
            c = static_cast<char>(lower[static_cast<unsigned char>(c)]);
    }
    if (!needle_.empty()) {
        first_class_ = CaseClass(static_cast<unsigned char>(needle_.front()), ignore_case_);
        last_class_ = CaseClass(static_cast<unsigned char>(needle_.back()), ignore_case_);
        if (first_class_.size() > kMaxClass || last_class_.size() > kMaxClass) {
            first_class_.clear();
            last_class_.clear();
        }
    }
}

bool Searcher::MatchesAt(const char* at) const {
    const std::size_t f = needle_.size();
    if (!ignore_case_)
        return std::memcmp(at, needle_.data(), f) == 0;
    const auto& lower = Cp1250LowerTable();
    for (std::size_t i = 0; i < f; ++i) {
        if (lower[static_cast<unsigned char>(at[i])] != static_cast<unsigned char>(lowered_[i]))
            return false;
    }
    return true;
}

std::size_t Searcher::FindScalar(std::string_view hay, std::size_t start) const {
    const std::size_t f = needle_.size();
    if (f > hay.size())
        return std::string_view::npos;
    if (!ignore_case_)
        return hay.find(needle_, start);
    for (std::size_t p = start; p + f <= hay.size(); ++p) {
        if (MatchesAt(hay.data() + p))
            return p;
    }
    return std::string_view::npos;
}

std::size_t Searcher::Find(std::string_view hay, std::size_t start) const {
    const std::size_t f = needle_.size();
    if (f == 0 || f > hay.size() || start > hay.size() - f)
        return std::string_view::npos;
#if VELMORA_X86_VECTOR
    if (!first_class_.empty() && CpuHasAvx2()) {
        std::size_t resume = start;
        auto matches = [this](const char* at) { return MatchesAt(at); };
        const std::size_t found =
            FindAvx2(hay, start, f - 1, first_class_, last_class_, matches, &resume);
        if (found != std::string_view::npos)
            return found;
        return FindScalar(hay, resume);
    }
#endif
    return FindScalar(hay, start);
}

}  // namespace velmora::fast
