// The replacement pass in its fast form: the entries of a plan prepared once into a few scans,
// each giving exactly what its entries give one after another (see convert_text_fast.h).
#include "text/convert_text_fast.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "tables/codepage.h"
#include "tables/platform_error.h"
#include "text/convert_text.h"
#include "text/scan_fast.h"

namespace velmora {

class ConversionProgram::Pass {
  public:
    virtual ~Pass() = default;
    virtual void Apply(std::string& piece) const = 0;
    virtual const char* Kind() const = 0;
};

namespace {

// An entry that the plan applies: its search text, its replacement, and how it is matched.
struct Active {
    std::string from;
    std::string to;
    bool ignore_case = false;
};

// Limits on what is worth preparing; beyond them entries keep a scan each.
constexpr std::size_t kMaxComposedText = 4096;       // one byte's final text
constexpr std::size_t kMaxComposedTotal = 1u << 20;  // all 256 of them
constexpr std::size_t kMaxFusedMembers = 64;
constexpr std::size_t kMaxFusedCheckWork = 1u << 22;
constexpr std::size_t kExpandChunk = 1u << 16;

// ---- One entry, its own scan: the plain form with a faster searcher. ----

class SearchPass final : public ConversionProgram::Pass {
  public:
    SearchPass(const Active& entry) : searcher_(entry.from, entry.ignore_case), to_(entry.to) {}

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
        std::string result;
        result.reserve(piece.size() + (g > f ? 4 * (g - f) : 0));
        std::size_t start = 0;
        for (; p != std::string::npos; p = searcher_.Find(piece, start)) {
            result.append(piece, start, p - start);
            result += to_;
            start = p + f;
        }
        result.append(piece, start, std::string::npos);
        piece = std::move(result);
    }
    const char* Kind() const override { return "search"; }

  private:
    fast::Searcher searcher_;
    std::string to_;
};

// ---- A run of one-byte entries composed into one map. ----

class MapPass final : public ConversionProgram::Pass {
  public:
    explicit MapPass(const fast::ByteMap& map) : pass_(map) {}
    void Apply(std::string& piece) const override { pass_.Apply(piece.data(), piece.size()); }
    const char* Kind() const override { return "map"; }
    bool IsIdentity() const { return pass_.IsIdentity(); }

  private:
    fast::BytePass pass_;
};

// Every byte becomes its final text, which may be longer, shorter or empty.
class ExpandPass final : public ConversionProgram::Pass {
  public:
    explicit ExpandPass(const std::array<std::string, 256>& texts) : texts_(texts) {
        for (const std::string& t : texts_)
            longest_ = std::max(longest_, t.size());
        if (longest_ <= 8) {
            for (int c = 0; c < 256; ++c) {
                const std::string& t = texts_[static_cast<std::size_t>(c)];
                std::memcpy(slots_[static_cast<std::size_t>(c)].data(), t.data(), t.size());
                lengths_[static_cast<std::size_t>(c)] = static_cast<unsigned char>(t.size());
            }
        }
    }

    void Apply(std::string& piece) const override {
        std::string result;
        result.reserve(piece.size() + piece.size() / 8 + 16);
        if (longest_ <= 8) {
            // Each byte writes its whole 8-byte slot and moves on by its length: no branch
            // per byte. The scratch buffer takes a chunk's worst case plus one slot.
            static thread_local std::vector<char> scratch;
            const std::size_t need = kExpandChunk * longest_ + 8;
            if (scratch.size() < need)
                scratch.resize(need);
            const auto* in = reinterpret_cast<const unsigned char*>(piece.data());
            std::size_t done = 0;
            while (done < piece.size()) {
                const std::size_t n = std::min(kExpandChunk, piece.size() - done);
                char* out = scratch.data();
                for (std::size_t i = 0; i < n; ++i) {
                    const unsigned char c = in[done + i];
                    std::memcpy(out, slots_[c].data(), 8);
                    out += lengths_[c];
                }
                result.append(scratch.data(), static_cast<std::size_t>(out - scratch.data()));
                done += n;
            }
        } else {
            for (const char c : piece)
                result += texts_[static_cast<unsigned char>(c)];
        }
        piece = std::move(result);
    }
    const char* Kind() const override { return "expand"; }

  private:
    std::array<std::string, 256> texts_;
    std::size_t longest_ = 0;
    std::array<std::array<char, 8>, 256> slots_{};
    std::array<unsigned char, 256> lengths_{};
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
            matches[b] = entry.ignore_case ? lower[b] == lower[a] : b == a;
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
        if (next.ignore_case || next.from.size() < 2 || members.size() >= kMaxFusedMembers)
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

    explicit FusedPass(std::vector<Active> members) : members_(std::move(members)) {
        same_length_ = true;
        for (std::size_t k = 0; k < members_.size(); ++k) {
            const auto c = static_cast<unsigned char>(members_[k].from[0]);
            if (by_first_[c].empty())
                ++first_count_;
            by_first_[c].push_back(static_cast<unsigned short>(k));
            only_first_ = c;
            same_length_ = same_length_ && members_[k].from.size() == members_[k].to.size();
        }
    }

    void Apply(std::string& piece) const override {
        const std::size_t n = piece.size();
        const char* data = piece.data();
        std::string result;
        bool rebuilt = false;
        std::size_t kept = 0;  // start of the stretch not yet copied
        std::size_t p = 0;
        for (;;) {
            const std::size_t q = NextCandidate(data, n, p);
            if (q == std::string::npos)
                break;
            const Active* hit = nullptr;
            for (const unsigned short k : by_first_[static_cast<unsigned char>(data[q])]) {
                const Active& m = members_[k];
                const std::size_t f = m.from.size();
                if (f <= n - q && std::memcmp(data + q + 1, m.from.data() + 1, f - 1) == 0) {
                    hit = &m;
                    break;
                }
            }
            if (hit == nullptr) {
                p = q + 1;
                continue;
            }
            const std::size_t f = hit->from.size();
            if (same_length_) {
                std::memcpy(piece.data() + q, hit->to.data(), f);
            } else {
                if (!rebuilt) {
                    result.reserve(n + n / 8 + 16);
                    rebuilt = true;
                }
                result.append(data + kept, q - kept);
                result += hit->to;
                kept = q + f;
            }
            p = q + f;
        }
        if (rebuilt) {
            result.append(data + kept, n - kept);
            piece = std::move(result);
        }
    }
    const char* Kind() const override { return "fused"; }

  private:
    std::size_t NextCandidate(const char* data, std::size_t n, std::size_t p) const {
        if (p >= n)
            return std::string::npos;
        if (first_count_ == 1) {
            const void* at = std::memchr(data + p, only_first_, n - p);
            return at == nullptr ? std::string::npos
                                 : static_cast<std::size_t>(static_cast<const char*>(at) - data);
        }
        for (; p < n; ++p) {
            if (!by_first_[static_cast<unsigned char>(data[p])].empty())
                return p;
        }
        return std::string::npos;
    }

    std::vector<Active> members_;
    std::array<std::vector<unsigned short>, 256> by_first_;
    int first_count_ = 0;
    unsigned char only_first_ = 0;
    bool same_length_ = true;
};

// The entries the plan applies, in plan order, with the checks of the plain form made in the
// same order, so that the same error is raised for the same plan and tables.
std::vector<Active> ActiveEntries(const CodeTable& from, const CodeTable& to,
                                  const ConversionPlan& plan) {
    std::vector<Active> active;
    const int first = plan.FirstEntry;
    const int last = plan.LastEntry;
    const int step = plan.Step >= 0 ? 1 : -1;
    for (int e = first; step > 0 ? e <= last : e >= last; e += step) {
        if (e < 0 || static_cast<std::size_t>(e) >= from.size() ||
            static_cast<std::size_t>(e) >= to.size()) {
            throw PlatformError(kErrInvalidArgument,
                                "Kodna tablica nema znak broj " + std::to_string(e));
        }
        const std::string& find = from[e];
        const std::string& repl = to[e];
        if (find.empty() || find == repl)
            continue;
        if (find.size() > static_cast<std::size_t>(kMaxEntryLength) ||
            repl.size() > static_cast<std::size_t>(kMaxEntryLength)) {
            throw PlatformError(kErrOverflow, "Preljev: znak kodne tablice je dulji od " +
                                                  std::to_string(kMaxEntryLength) + " znakova");
        }
        active.push_back({find, repl, e == 0 && plan.CaseMode != 0});
    }
    return active;
}

}  // namespace

ConversionProgram ConversionProgram::Prepare(const CodeTable& from, const CodeTable& to,
                                             const ConversionPlan& plan) {
    const std::vector<Active> active = ActiveEntries(from, to, plan);
    ConversionProgram program;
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
        if (!active[i].ignore_case) {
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
    return program;
}

std::string ConversionProgram::Apply(std::string piece) const {
    for (const auto& pass : passes_)
        pass->Apply(piece);
    return piece;
}

std::vector<std::string> ConversionProgram::PassKinds() const {
    std::vector<std::string> kinds;
    for (const auto& pass : passes_)
        kinds.emplace_back(pass->Kind());
    return kinds;
}

namespace {

// The last prepared program with what it was prepared from: the plan and every entry the plan
// visits (skipped ones too, since a changed entry may no longer be skipped).
struct ProgramCache {
    bool valid = false;
    ConversionPlan plan;
    std::vector<std::string> from;
    std::vector<std::string> to;
    ConversionProgram program;
};

bool CacheMatches(const ProgramCache& cache, const CodeTable& from, const CodeTable& to,
                  const ConversionPlan& plan) {
    if (!cache.valid || !(cache.plan == plan))
        return false;
    const int first = plan.FirstEntry;
    const int last = plan.LastEntry;
    const int step = plan.Step >= 0 ? 1 : -1;
    std::size_t k = 0;
    for (int e = first; step > 0 ? e <= last : e >= last; e += step, ++k) {
        if (e < 0 || static_cast<std::size_t>(e) >= from.size() ||
            static_cast<std::size_t>(e) >= to.size() || k >= cache.from.size()) {
            return false;
        }
        if (from[e] != cache.from[k] || to[e] != cache.to[k])
            return false;
    }
    return k == cache.from.size();
}

}  // namespace

std::string ConvertText(std::string piece, const CodeTable& from, const CodeTable& to,
                        const ConversionPlan& plan) {
    static thread_local ProgramCache cache;
    if (!CacheMatches(cache, from, to, plan)) {
        cache.valid = false;
        cache.program = ConversionProgram::Prepare(from, to, plan);
        cache.plan = plan;
        cache.from.clear();
        cache.to.clear();
        const int step = plan.Step >= 0 ? 1 : -1;
        for (int e = plan.FirstEntry; step > 0 ? e <= plan.LastEntry : e >= plan.LastEntry;
             e += step) {
            cache.from.push_back(from[e]);
            cache.to.push_back(to[e]);
        }
        cache.valid = true;
    }
    return cache.program.Apply(std::move(piece));
}

}  // namespace velmora
