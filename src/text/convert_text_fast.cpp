// The replacement pass in its fast form: the entries of a plan prepared once into a few scans,
// each giving exactly what its entries give one after another (see convert_text_fast.h).
#include "text/convert_text_fast.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "tables/codepage.h"
#include "text/applied_entries.h"
#include "text/convert_text.h"
#include "text/scan/scan.h"

namespace velmora {

class ConversionProgram::Pass {
  public:
    virtual ~Pass() = default;
    virtual void Apply(std::string& piece) const = 0;
    // Applies the pass to the bytes where they stand when that keeps their number, and answers
    // true; false leaves the bytes untouched.
    virtual bool ApplyInPlace(char* /*data*/, std::size_t /*size*/) const { return false; }
    virtual const char* Kind() const = 0;
};

namespace {

// An entry that the plan applies: its search text, its replacement, and how it is matched.
struct Active {
    std::string from;
    std::string to;
    bool case_sensitive = true;
};

// Limits on what is worth preparing; beyond them entries keep a scan each.
// A byte's final text after a run of one-byte entries, and all 256 of them, which the
// expanding pass holds: letters become a few bytes each, and only a custom table of very long
// replacements, or of entries that feed each other again and again, comes near the limits.
constexpr std::size_t kMaxComposedText = 4096;
constexpr std::size_t kMaxComposedTotal = 1u << 20;
// A new member of a shared scan is checked against every member before it, so the check grows
// with the square of the members: 64 keep it to about two thousand pairs, and a larger table
// still shares a scan among each 64 of its entries.
constexpr std::size_t kMaxFusedMembers = 64;
// The byte comparisons of those checks (an overlap check compares each shift of one text
// against the other), about four million: a few milliseconds at most, however long the texts.
constexpr std::size_t kMaxFusedCheckWork = 1u << 22;
// Search texts of a shared scan up to this long are found by their bytes as one 64-bit number;
// longer ones are compared byte by byte.
constexpr std::size_t kKeyBytes = sizeof(std::uint64_t);
// Room for a converted piece that grows: an eighth more than the piece, since the letters with
// marks are a few in a hundred characters of a page and their longer forms (UTF-8, character
// references) rarely add more, and a little for a short piece.
constexpr std::size_t GrownSize(std::size_t n) {
    return n + n / 8 + 16;
}

// A text of up to 8 bytes (every letter of the built-in tables, in UTF-8 and as a character
// reference) is written with one 8-byte copy, whatever its length.
constexpr std::size_t kSlot = 8;
// The expanding pass writes a piece out through a buffer on the stack, this many bytes of the
// piece at a time: the buffer takes a chunk's worst case, every byte a text of kSlot, and at
// 32 KB stays within the first-level cache and well within any thread's stack.
constexpr std::size_t kExpandChunk = 4096;

// ---- One entry, its own scan: the plain form with a faster searcher. ----

class SearchPass final : public ConversionProgram::Pass {
  public:
    SearchPass(const Active& entry) : searcher_(entry.from, entry.case_sensitive), to_(entry.to) {}

    void Apply(std::string& piece) const override {
        const std::size_t f = searcher_.needle().size();
        const std::size_t g = to_.size();
        std::size_t p = searcher_.Find(piece, 0);
        if (p == std::string::npos)
            return;
        if (f == g) {
            for (; p != std::string::npos; p = searcher_.Find(piece, p + g))
                std::memcpy(piece.data() + p, to_.data(), g);
            return;
        }
        // Every occurrence is found in the text as it was before the entry; the piece is
        // rebuilt in place: shorter replacements close up from the left, longer ones open up
        // from the right once all occurrences are known.
        if (g < f) {
            char* data = piece.data();
            std::size_t write = p;
            for (;;) {
                std::memcpy(data + write, to_.data(), g);
                write += g;
                const std::size_t read = p + f;
                p = searcher_.Find(piece, read);
                const std::size_t stop = p == std::string::npos ? piece.size() : p;
                std::memmove(data + write, data + read, stop - read);
                write += stop - read;
                if (p == std::string::npos)
                    break;
            }
            piece.resize(write);
            return;
        }
        std::vector<std::size_t> found;
        for (; p != std::string::npos; p = searcher_.Find(piece, p + f))
            found.push_back(p);
        const std::size_t n = piece.size();
        const std::size_t grow = g - f;
        piece.resize(n + found.size() * grow);
        char* data = piece.data();
        for (std::size_t i = found.size(); i-- > 0;) {
            const std::size_t end = i + 1 < found.size() ? found[i + 1] : n;
            const std::size_t after = found[i] + f;
            std::memmove(data + after + (i + 1) * grow, data + after, end - after);
            std::memcpy(data + found[i] + i * grow, to_.data(), g);
        }
    }
    bool ApplyInPlace(char* data, std::size_t size) const override {
        const std::string_view piece(data, size);
        std::size_t p = searcher_.Find(piece, 0);
        if (p == std::string::npos)
            return true;
        const std::size_t g = to_.size();
        if (g != searcher_.needle().size())
            return false;
        for (; p != std::string::npos; p = searcher_.Find(piece, p + g))
            std::memcpy(data + p, to_.data(), g);
        return true;
    }
    const char* Kind() const override { return "search"; }
    const fast::Searcher& searcher() const { return searcher_; }
    const std::string& to() const { return to_; }

  private:
    fast::Searcher searcher_;
    std::string to_;
};

// ---- A run of one-byte entries composed into one map. ----

class MapPass final : public ConversionProgram::Pass {
  public:
    explicit MapPass(const fast::ByteMap& map) : pass_(map) {}
    void Apply(std::string& piece) const override { pass_.Apply(piece.data(), piece.size()); }
    bool ApplyInPlace(char* data, std::size_t size) const override {
        pass_.Apply(data, size);
        return true;
    }
    const char* Kind() const override { return "map"; }
    bool IsIdentity() const { return pass_.IsIdentity(); }
    const fast::BytePass& byte_pass() const { return pass_; }

  private:
    fast::BytePass pass_;
};

// A search entry whose replacement is not longer than its text, followed by a map: the piece
// closes up over each replaced occurrence while the stretches are mapped on their way, so the
// piece is read and written once. The occurrences are found in the text before the map, as
// the entry alone finds them, and the replacement is mapped like all that the entry wrote.
class SearchMapPass final : public ConversionProgram::Pass {
  public:
    SearchMapPass(const SearchPass& search, const MapPass& map)
        : searcher_(search.searcher()), to_(search.to()), map_(map.byte_pass()) {
        for (char& c : to_)
            c = static_cast<char>(map_[static_cast<unsigned char>(c)]);
    }

    void Apply(std::string& piece) const override {
        const std::size_t f = searcher_.needle().size();
        const std::size_t g = to_.size();
        std::size_t p = searcher_.Find(piece, 0);
        char* data = piece.data();
        if (p == std::string::npos) {
            map_.Apply(data, piece.size());
            return;
        }
        map_.Apply(data, p);
        std::size_t write = p;
        for (;;) {
            std::memcpy(data + write, to_.data(), g);
            write += g;
            const std::size_t read = p + f;
            p = searcher_.Find(piece, read);
            const std::size_t stop = p == std::string::npos ? piece.size() : p;
            map_.ApplyCopy(data + write, data + read, stop - read);
            write += stop - read;
            if (p == std::string::npos)
                break;
        }
        piece.resize(write);
    }
    bool ApplyInPlace(char* data, std::size_t size) const override {
        if (searcher_.Find(std::string_view(data, size), 0) != std::string::npos)
            return false;
        map_.Apply(data, size);
        return true;
    }
    const char* Kind() const override { return "search+map"; }

  private:
    fast::Searcher searcher_;
    std::string to_;  // already mapped
    fast::BytePass map_;
};

// Every byte becomes its final text, which may be longer, shorter or empty. The bytes that
// stay themselves are copied in stretches between the others.
class ExpandPass final : public ConversionProgram::Pass {
  public:
    explicit ExpandPass(const std::array<std::string, 256>& texts)
        : texts_(texts), finder_(Changed(texts)) {
        for (const std::string& t : texts_)
            longest_ = std::max(longest_, t.size());
        for (int c = 0; c < 256; ++c) {
            const std::string& t = texts_[static_cast<std::size_t>(c)];
            if (t.size() <= kSlot)
                std::memcpy(slots_[static_cast<std::size_t>(c)].data(), t.data(), t.size());
        }
    }

    void Apply(std::string& piece) const override {
        const std::size_t n = piece.size();
        const char* data = piece.data();
        std::size_t q = finder_.Find(data, n, 0);
        if (q == std::string::npos)
            return;
        std::string result;
        result.reserve(GrownSize(n));
        if (longest_ > kSlot) {
            std::size_t p = 0;
            for (; q != std::string::npos; q = finder_.Find(data, n, p)) {
                result.append(data + p, q - p);
                result += texts_[static_cast<unsigned char>(data[q])];
                p = q + 1;
            }
            result.append(data + p, n - p);
            piece = std::move(result);
            return;
        }
        // A chunk of the piece at a time goes to a buffer that takes its worst case; a changed
        // byte writes its whole slot and moves on by its text's length. Left uninitialised:
        // only what a chunk wrote is read.
        std::array<char, kExpandChunk * kSlot + kSlot> chunk;
        std::size_t p = 0;
        while (p < n) {
            const std::size_t chunk_end = std::min(n, p + kExpandChunk);
            char* out = chunk.data();
            while (q < chunk_end) {
                std::memcpy(out, data + p, q - p);
                out += q - p;
                const auto c = static_cast<unsigned char>(data[q]);
                std::memcpy(out, slots_[c].data(), kSlot);
                out += texts_[c].size();
                p = q + 1;
                q = finder_.Find(data, n, p);
            }
            std::memcpy(out, data + p, chunk_end - p);
            out += chunk_end - p;
            p = chunk_end;
            result.append(chunk.data(), static_cast<std::size_t>(out - chunk.data()));
        }
        piece = std::move(result);
    }
    bool ApplyInPlace(char* data, std::size_t size) const override {
        return finder_.Find(data, size, 0) == std::string::npos;
    }
    const char* Kind() const override { return "expand"; }

  private:
    static std::array<bool, 256> Changed(const std::array<std::string, 256>& texts) {
        std::array<bool, 256> changed{};
        for (int c = 0; c < 256; ++c) {
            const std::string& t = texts[static_cast<std::size_t>(c)];
            changed[static_cast<std::size_t>(c)] = t.size() != 1 || t[0] != static_cast<char>(c);
        }
        return changed;
    }

    std::array<std::string, 256> texts_;
    fast::ByteSetFinder finder_;
    std::size_t longest_ = 0;
    std::array<std::array<char, kSlot>, 256> slots_{};
};

// The final text of every byte after the run of one-byte entries, composed in plan order:
// entry k turns each byte it matches into its replacement, so a byte's text after entry k is
// its text after entry k-1 with every matched byte replaced. False when the texts grow beyond
// the limits.
bool ComposeOneByteEntries(const std::vector<Active>& run, std::array<std::string, 256>& texts) {
    for (int c = 0; c < 256; ++c)
        texts[static_cast<std::size_t>(c)] = std::string(1, static_cast<char>(c));
    const auto& lower = Cp1250LowerTable();
    for (const Active& entry : run) {
        const auto a = static_cast<unsigned char>(entry.from[0]);
        std::array<bool, 256> matches{};
        for (int c = 0; c < 256; ++c) {
            const auto b = static_cast<unsigned char>(c);
            matches[b] = entry.case_sensitive ? b == a : lower[b] == lower[a];
        }
        std::size_t total = 0;
        for (std::string& text : texts) {
            bool hit = false;
            for (const char c : text)
                hit = hit || matches[static_cast<unsigned char>(c)];
            if (hit) {
                std::string next;
                for (const char c : text) {
                    if (matches[static_cast<unsigned char>(c)])
                        next += entry.to;
                    else
                        next += c;
                    if (next.size() > kMaxComposedText)
                        return false;
                }
                text = std::move(next);
            }
            total += text.size();
        }
        if (total > kMaxComposedTotal)
            return false;
    }
    return true;
}

// ---- Entries of longer texts sharing one scan. ----

// True when b, starting at offset d of a (d may be negative), agrees with a wherever both
// have a character.
bool AgreesAt(std::string_view a, std::string_view b, long d) {
    const long lo = std::max(0L, d);
    const long hi = std::min(static_cast<long>(a.size()), d + static_cast<long>(b.size()));
    for (long i = lo; i < hi; ++i) {
        if (a[static_cast<std::size_t>(i)] != b[static_cast<std::size_t>(i - d)])
            return false;
    }
    return true;
}

// True when an occurrence of b can share at least one position with an occurrence of a (or
// with a text a written into the piece), whatever stands around them.
bool CanOverlap(std::string_view a, std::string_view b) {
    for (long d = -static_cast<long>(b.size()) + 1; d < static_cast<long>(a.size()); ++d) {
        if (AgreesAt(a, b, d))
            return true;
    }
    return false;
}

// A scan applies its members at once exactly as one after another when, for every member j
// and every member i before it:
//  - an occurrence of i's search text and one of j's can never share a position, so each
//    occurrence in the piece is one member's, and skipping a replaced occurrence never hides
//    another member's (a text that overlaps itself is fine: the scan, like the entry alone,
//    takes its occurrences leftmost first and goes on after each);
//  - the text i writes is not empty and no occurrence of j's search text can share a position
//    with it, so j finds in i's result exactly its occurrences in the original piece (an empty
//    text could join two halves of j's text).
class FusedPass final : public ConversionProgram::Pass {
  public:
    static bool Accepts(const std::vector<Active>& members, const Active& next, std::size_t& work) {
        if (!next.case_sensitive || next.from.size() < 2 || members.size() >= kMaxFusedMembers)
            return false;
        const std::size_t f = next.from.size();
        for (const Active& m : members) {
            work += (m.from.size() + m.to.size()) * f;
            if (work > kMaxFusedCheckWork)
                return false;
            if (m.to.empty() || CanOverlap(m.from, next.from) || CanOverlap(m.to, next.from)) {
                return false;
            }
        }
        return true;
    }

    explicit FusedPass(std::vector<Active> members)
        : members_(std::move(members)), finder_(FirstBytes(members_)) {
        for (std::size_t k = 0; k < members_.size(); ++k) {
            const Active& m = members_[k];
            Bucket& bucket = buckets_[static_cast<unsigned char>(m.from[0])];
            if (m.from.size() <= kKeyBytes) {
                auto group =
                    std::find_if(bucket.by_length.begin(), bucket.by_length.end(),
                                 [&](const Group& g) { return g.length == m.from.size(); });
                if (group == bucket.by_length.end()) {
                    bucket.by_length.emplace_back();
                    group = bucket.by_length.end() - 1;
                    group->length = m.from.size();
                }
                group->members.push_back(static_cast<unsigned short>(k));
            } else {
                bucket.longer.push_back(static_cast<unsigned short>(k));
            }
            same_length_ = same_length_ && m.from.size() == m.to.size();
            never_longer_ = never_longer_ && m.to.size() <= m.from.size();
        }
        for (Bucket& bucket : buckets_) {
            for (Group& group : bucket.by_length)
                group.BuildIndex(members_);
        }
    }

    void Apply(std::string& piece) const override {
        const std::size_t n = piece.size();
        const char* data = piece.data();
        std::string result;
        bool rebuilt = false;
        std::size_t kept = 0;   // start of the stretch not yet copied
        std::size_t write = 0;  // where that stretch goes, when closing up in place
        std::size_t p = 0;
        for (;;) {
            const std::size_t q = finder_.Find(data, n, p);
            if (q == std::string::npos)
                break;
            const Active* hit = Match(data, n, q);
            if (hit == nullptr) {
                p = q + 1;
                continue;
            }
            const std::size_t f = hit->from.size();
            const std::size_t g = hit->to.size();
            if (same_length_) {
                std::memcpy(piece.data() + q, hit->to.data(), f);
            } else if (never_longer_) {
                // Writing stays at or before reading: the scan only reads at and after q.
                char* out = piece.data();
                std::memmove(out + write, out + kept, q - kept);
                write += q - kept;
                std::memcpy(out + write, hit->to.data(), g);
                write += g;
                kept = q + f;
                rebuilt = true;
            } else {
                if (!rebuilt) {
                    result.reserve(GrownSize(n));
                    rebuilt = true;
                }
                result.append(data + kept, q - kept);
                result += hit->to;
                kept = q + f;
            }
            p = q + f;
        }
        if (!rebuilt)
            return;
        if (never_longer_) {
            std::memmove(piece.data() + write, piece.data() + kept, n - kept);
            piece.resize(write + (n - kept));
        } else {
            result.append(data + kept, n - kept);
            piece = std::move(result);
        }
    }
    const char* Kind() const override { return "fused"; }

  private:
    static std::array<bool, 256> FirstBytes(const std::vector<Active>& members) {
        std::array<bool, 256> first{};
        for (const Active& m : members)
            first[static_cast<unsigned char>(m.from[0])] = true;
        return first;
    }

    // The member whose text stands at q; at most one can, since no two overlap.
    const Active* Match(const char* data, std::size_t n, std::size_t q) const {
        const Bucket& bucket = buckets_[static_cast<unsigned char>(data[q])];
        for (const Group& group : bucket.by_length) {
            if (group.length > n - q)
                continue;
            const std::uint64_t key = q + kKeyBytes <= n ? Load8(data + q) & group.mask
                                                         : LoadShort(data + q, group.length);
            const int k = group.Find(key);
            if (k >= 0)
                return &members_[static_cast<std::size_t>(k)];
        }
        for (const unsigned short k : bucket.longer) {
            const Active& m = members_[k];
            const std::size_t f = m.from.size();
            if (f <= n - q && std::memcmp(data + q + 1, m.from.data() + 1, f - 1) == 0)
                return &m;
        }
        return nullptr;
    }

    static std::uint64_t Load8(const char* at) {
        std::uint64_t v;
        std::memcpy(&v, at, kKeyBytes);
        return v;
    }
    static std::uint64_t LoadShort(const char* at, std::size_t length) {
        std::uint64_t v = 0;
        std::memcpy(&v, at, length);
        return v;
    }

    // The members of one first byte and one length up to kKeyBytes, found by their bytes as a
    // number (the bytes in memory order, the rest zero) in a small open-addressed table.
    struct Group {
        std::size_t length = 0;
        std::vector<unsigned short> members;
        std::uint64_t mask = 0;
        std::vector<std::uint64_t> keys;
        std::vector<int> slots;  // member index, or -1
        int shift = 0;

        void BuildIndex(const std::vector<Active>& all) {
            mask = length == kKeyBytes ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * length)) - 1;
            // At most half full, so that a search soon meets an empty slot.
            std::size_t size = 4;
            while (size < 2 * members.size())
                size *= 2;
            shift = 64 - std::countr_zero(size);
            keys.assign(size, 0);
            slots.assign(size, -1);
            for (const unsigned short k : members) {
                const std::uint64_t key = LoadShort(all[k].from.data(), length);
                std::size_t at = Slot(key);
                while (slots[at] >= 0)
                    at = (at + 1) & (size - 1);
                keys[at] = key;
                slots[at] = k;
            }
        }
        std::size_t Slot(std::uint64_t key) const {
            // Fibonacci hashing: the key times 2^64 divided by the golden ratio, whose top bits
            // spread keys that differ in any byte over the table.
            return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift);
        }
        int Find(std::uint64_t key) const {
            for (std::size_t at = Slot(key);; at = (at + 1) & (slots.size() - 1)) {
                if (slots[at] < 0)
                    return -1;
                if (keys[at] == key)
                    return slots[at];
            }
        }
    };
    struct Bucket {
        std::vector<Group> by_length;
        std::vector<unsigned short> longer;  // texts longer than kKeyBytes
    };

    std::vector<Active> members_;
    fast::ByteSetFinder finder_;
    std::array<Bucket, 256> buckets_;
    bool same_length_ = true;
    bool never_longer_ = true;
};

// The entries the plan applies, in plan order, with the same checks as the plain form.
std::vector<Active> ActiveEntries(const CodeTable& from, const CodeTable& to,
                                  const ConversionPlan& plan) {
    std::vector<Active> active;
    for (const AppliedEntry& entry : AppliedEntries(from, to, plan))
        active.push_back({*entry.from, *entry.to, entry.case_sensitive});
    return active;
}

}  // namespace

ConversionProgram ConversionProgram::Prepare(const CodeTable& from, const CodeTable& to,
                                             const ConversionPlan& plan) {
    const std::vector<Active> active = ActiveEntries(from, to, plan);
    ConversionProgram program;
    const auto& lower = Cp1250LowerTable();
    for (const Active& entry : active) {
        for (const char c : entry.from) {
            const auto byte = static_cast<unsigned char>(c);
            if (entry.case_sensitive) {
                program.matched_[byte] = true;
                continue;
            }
            for (int b = 0; b < 256; ++b) {
                if (lower[static_cast<std::size_t>(b)] == lower[byte])
                    program.matched_[static_cast<std::size_t>(b)] = true;
            }
        }
    }
    std::size_t i = 0;
    while (i < active.size()) {
        if (active[i].from.size() == 1) {
            std::size_t j = i;
            while (j < active.size() && active[j].from.size() == 1)
                ++j;
            const std::vector<Active> run(active.begin() + static_cast<long>(i),
                                          active.begin() + static_cast<long>(j));
            std::array<std::string, 256> texts;
            if (!ComposeOneByteEntries(run, texts)) {
                for (const Active& entry : run)
                    program.passes_.push_back(std::make_shared<SearchPass>(entry));
            } else if (std::all_of(texts.begin(), texts.end(),
                                   [](const std::string& t) { return t.size() == 1; })) {
                fast::ByteMap map{};
                for (int c = 0; c < 256; ++c)
                    map[static_cast<std::size_t>(c)] =
                        static_cast<unsigned char>(texts[static_cast<std::size_t>(c)][0]);
                auto pass = std::make_shared<MapPass>(map);
                if (!pass->IsIdentity())
                    program.passes_.push_back(std::move(pass));
            } else {
                program.passes_.push_back(std::make_shared<ExpandPass>(texts));
            }
            i = j;
            continue;
        }
        std::vector<Active> members{active[i]};
        std::size_t work = 0;
        std::size_t j = i + 1;
        if (active[i].case_sensitive) {
            while (j < active.size() && FusedPass::Accepts(members, active[j], work)) {
                members.push_back(active[j]);
                ++j;
            }
        }
        if (members.size() == 1)
            program.passes_.push_back(std::make_shared<SearchPass>(members[0]));
        else
            program.passes_.push_back(std::make_shared<FusedPass>(std::move(members)));
        i = j;
    }
    // A search entry that does not lengthen the text, directly followed by a map, shares the
    // map's scan.
    std::vector<std::shared_ptr<const Pass>> merged;
    for (std::size_t k = 0; k < program.passes_.size(); ++k) {
        const auto* search = dynamic_cast<const SearchPass*>(program.passes_[k].get());
        const auto* map = k + 1 < program.passes_.size()
                              ? dynamic_cast<const MapPass*>(program.passes_[k + 1].get())
                              : nullptr;
        if (search != nullptr && map != nullptr &&
            search->to().size() <= search->searcher().needle().size()) {
            merged.push_back(std::make_shared<SearchMapPass>(*search, *map));
            ++k;
        } else {
            merged.push_back(program.passes_[k]);
        }
    }
    program.passes_ = std::move(merged);
    return program;
}

std::string ConversionProgram::Apply(std::string piece) const {
    for (const auto& pass : passes_)
        pass->Apply(piece);
    return piece;
}

bool ConversionProgram::ApplyInPlace(char* data, std::size_t size, std::string& out) const {
    for (std::size_t k = 0; k < passes_.size(); ++k) {
        if (passes_[k]->ApplyInPlace(data, size))
            continue;
        // This pass changes the number of bytes: it and the rest work on a copy of the bytes as
        // the passes before it left them.
        out.assign(data, size);
        for (; k < passes_.size(); ++k)
            passes_[k]->Apply(out);
        return false;
    }
    return true;
}

std::size_t ConversionProgram::UntouchedStart(std::string_view text) const {
    for (std::size_t end = text.size(); end > 0; --end) {
        if (!matched_[static_cast<unsigned char>(text[end - 1])])
            return end;
    }
    return 0;
}

std::vector<std::string> ConversionProgram::PassKinds() const {
    std::vector<std::string> kinds;
    for (const auto& pass : passes_)
        kinds.emplace_back(pass->Kind());
    return kinds;
}

// One piece on its own: the program is prepared for it alone. A run prepares it once for a
// folder and applies it to every piece of the folder's files.
std::string ConvertText(std::string piece, const CodeTable& from, const CodeTable& to,
                        const ConversionPlan& plan) {
    return ConversionProgram::Prepare(from, to, plan).Apply(std::move(piece));
}

bool ConvertTextInPlace(char* data, std::size_t size, std::string& out, const CodeTable& from,
                        const CodeTable& to, const ConversionPlan& plan) {
    return ConversionProgram::Prepare(from, to, plan).ApplyInPlace(data, size, out);
}

}  // namespace velmora
