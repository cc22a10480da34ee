// The forms of the scan loops against each other, each called directly on the same tables and
// inputs: the plain loops, and the AVX2 ones where the processor has them, each also against a
// loop written out here. A table of chosen cases comes first in each test (block edges, the
// tails, the ends of the text), then seeded random ones. Every input stands in a buffer of
// exactly its size, so that a loop reading past its end trips the address sanitizer.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tables/codepage.h"
#include "text/scan/kernels.h"
#include "text/scan/scan.h"

namespace velmora {
namespace {

constexpr std::size_t kNpos = std::string_view::npos;

// The forms this processor runs: the plain one always, the AVX2 one where it has it.
std::vector<const fast::ScanKernels*> Forms() {
    std::vector<const fast::ScanKernels*> forms{&fast::PlainKernels()};
    if (fast::Avx2Kernels() != nullptr)
        forms.push_back(fast::Avx2Kernels());
    return forms;
}

// A copy of the bytes in a buffer of their size, nothing after them.
struct ExactBuffer {
    explicit ExactBuffer(std::string_view bytes)
        : size(bytes.size()), data(std::make_unique<char[]>(bytes.size())) {
        if (size != 0)
            std::memcpy(data.get(), bytes.data(), size);
    }
    std::string_view view() const { return {data.get(), size}; }
    std::string str() const { return std::string(view()); }
    std::size_t size;
    std::unique_ptr<char[]> data;
};

class Random {
  public:
    explicit Random(std::uint32_t seed) : rng_(seed) {}
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool Chance(int percent) { return Uniform(0, 99) < percent; }
    char Byte() { return static_cast<char>(Uniform(0, 255)); }
    std::string Bytes(std::size_t n) {
        std::string s(n, '\0');
        for (char& c : s)
            c = Byte();
        return s;
    }

  private:
    std::mt19937 rng_;
};

// Lengths around the edges of the vector loops: their 32-byte vectors and 128-byte blocks.
const std::vector<std::size_t> kEdgeLengths{0,   1,   2,   31,  32,  33,   63,   64,   65,  95,
                                            96,  97,  127, 128, 129, 130,  159,  160,  161, 255,
                                            256, 257, 383, 384, 385, 1000, 4095, 4096, 4097};

// ---- The map ----

fast::ByteMap MapChangingNibbles(Random& random, int nibbles) {
    fast::ByteMap map = fast::IdentityByteMap();
    std::array<int, 16> order{};
    for (int i = 0; i < 16; ++i)
        order[static_cast<std::size_t>(i)] = i;
    for (int i = 15; i > 0; --i)
        std::swap(order[static_cast<std::size_t>(i)],
                  order[static_cast<std::size_t>(random.Uniform(0, i))]);
    for (int k = 0; k < nibbles; ++k) {
        const int hi = order[static_cast<std::size_t>(k)];
        // At least one byte of the nibble changes; the others now and then.
        const int lo_changed = random.Uniform(0, 15);
        for (int lo = 0; lo < 16; ++lo) {
            if (lo == lo_changed || random.Chance(40)) {
                const auto b = static_cast<std::size_t>(hi * 16 + lo);
                map[b] = static_cast<unsigned char>(
                    b ^ static_cast<std::size_t>(random.Uniform(1, 255)));
            }
        }
    }
    return map;
}

std::string Mapped(const fast::ByteMap& map, std::string_view bytes) {
    std::string out(bytes);
    for (char& c : out)
        c = static_cast<char>(map[static_cast<unsigned char>(c)]);
    return out;
}

// Each form maps the text in place and into a copy that starts `back` bytes before it in the
// same buffer (the way a pass closes up a piece), as the loop written out here maps it.
void CheckMap(const fast::ByteMap& map, const std::string& text, const char* what) {
    const std::string want = Mapped(map, text);
    for (const fast::ScanKernels* form : Forms()) {
        const fast::BytePass pass(map, *form);
        ExactBuffer in_place(text);
        pass.Apply(in_place.data.get(), in_place.size);
        ASSERT_EQ(in_place.str(), want)
            << form->name << " in place, " << what << ", length " << text.size();
        for (const std::size_t back : {1, 7, 31, 32, 33}) {
            const std::string before = std::string(back, '\x7f') + text;
            ExactBuffer buffer(before);
            pass.ApplyCopy(buffer.data.get(), buffer.data.get() + back, text.size());
            ASSERT_EQ(buffer.view().substr(0, text.size()), want)
                << form->name << " copied " << back << " back, " << what << ", length "
                << text.size();
            ASSERT_EQ(buffer.view().substr(text.size()), before.substr(text.size()))
                << form->name << " wrote past the copy, " << what;
        }
    }
}

TEST(ScanForms, MapsGiveTheSameBytes) {
    Random random(4101);
    // Chosen maps: Windows-1250 case folding both ways, every byte changed, one byte changed,
    // and the bytes of every count of high nibbles.
    std::vector<std::pair<std::string, fast::ByteMap>> maps;
    fast::ByteMap lower{};
    fast::ByteMap upper{};
    fast::ByteMap all{};
    for (int c = 0; c < 256; ++c) {
        const auto b = static_cast<unsigned char>(c);
        lower[b] = Cp1250ToLower(b);
        upper[b] = Cp1250ToUpper(b);
        all[b] = static_cast<unsigned char>(255 - c);
    }
    maps.emplace_back("lower case", lower);
    maps.emplace_back("upper case", upper);
    maps.emplace_back("every byte", all);
    fast::ByteMap one = fast::IdentityByteMap();
    one[0x8a] = 0xa9;
    maps.emplace_back("one byte", one);
    for (int nibbles = 1; nibbles <= 16; ++nibbles)
        maps.emplace_back(std::to_string(nibbles) + " nibbles",
                          MapChangingNibbles(random, nibbles));
    for (const auto& [what, map] : maps) {
        for (const std::size_t length : kEdgeLengths)
            CheckMap(map, random.Bytes(length), what.c_str());
    }
    for (int round = 0; round < 300; ++round) {
        const fast::ByteMap map = MapChangingNibbles(random, random.Uniform(1, 16));
        CheckMap(map, random.Bytes(static_cast<std::size_t>(random.Uniform(0, 2000))), "random");
    }
}

// ---- The byte set ----

std::size_t FindMember(const std::array<bool, 256>& members, std::string_view text,
                       std::size_t start) {
    for (std::size_t p = start; p < text.size(); ++p) {
        if (members[static_cast<unsigned char>(text[p])])
            return p;
    }
    return kNpos;
}

// A text where about `density` percent of the bytes are members (none, where the set has none
// or holds every byte).
std::string SetText(Random& random, const std::array<bool, 256>& members, std::size_t length,
                    int density) {
    std::vector<char> in;
    std::vector<char> out;
    for (int c = 0; c < 256; ++c)
        (members[static_cast<std::size_t>(c)] ? in : out).push_back(static_cast<char>(c));
    std::string text;
    while (text.size() < length) {
        const bool member = out.empty() || (!in.empty() && random.Uniform(0, 999) < density);
        const auto& pool = member ? in : out;
        text +=
            pool[static_cast<std::size_t>(random.Uniform(0, static_cast<int>(pool.size()) - 1))];
    }
    return text;
}

// From every start the chain of finds goes through, and a few others, every form finds what
// the loop written out here finds.
void CheckSet(Random& random, const std::array<bool, 256>& members, const std::string& text,
              const char* what) {
    const ExactBuffer buffer(text);
    std::vector<fast::ByteSetFinder> finders;
    for (const fast::ScanKernels* form : Forms())
        finders.emplace_back(members, *form);
    std::vector<std::size_t> starts{text.size(), text.size() + 3};
    for (int k = 0; k < 4; ++k)
        starts.push_back(
            static_cast<std::size_t>(random.Uniform(0, static_cast<int>(text.size()))));
    for (std::size_t at = 0;;) {
        starts.push_back(at);
        const std::size_t found = FindMember(members, text, at);
        if (found == kNpos)
            break;
        at = found + 1;
    }
    for (const std::size_t start : starts) {
        const std::size_t want = FindMember(members, text, start);
        for (std::size_t f = 0; f < finders.size(); ++f) {
            ASSERT_EQ(finders[f].Find(buffer.data.get(), buffer.size, start), want)
                << Forms()[f]->name << ", " << what << ", length " << text.size() << ", start "
                << start;
        }
        // All of them at once: the chain of finds, after what out already holds.
        std::vector<std::size_t> all{kNpos};
        for (std::size_t at = FindMember(members, text, start); at != kNpos;
             at = FindMember(members, text, at + 1))
            all.push_back(at);
        for (std::size_t f = 0; f < finders.size(); ++f) {
            std::vector<std::size_t> out{kNpos};
            finders[f].FindAll(buffer.data.get(), buffer.size, start, out);
            ASSERT_EQ(out, all) << Forms()[f]->name << ", " << what << ", length " << text.size()
                                << ", start " << start;
        }
    }
}

std::array<bool, 256> SetOf(std::string_view bytes) {
    std::array<bool, 256> members{};
    for (const char c : bytes)
        members[static_cast<unsigned char>(c)] = true;
    return members;
}

std::array<bool, 256> RandomSet(Random& random, int count, int nibbles) {
    std::array<bool, 256> members{};
    const int first = random.Uniform(0, 16 - nibbles);
    for (int placed = 0; placed < count;) {
        const auto b =
            static_cast<std::size_t>(random.Uniform(first * 16, (first + nibbles) * 16 - 1));
        if (!members[b]) {
            members[b] = true;
            ++placed;
        }
    }
    return members;
}

TEST(ScanForms, ByteSetsFindTheSamePositions) {
    Random random(5202);
    // Chosen sets: one, two and three bytes (compared one by one), four and more (by their
    // nibbles), a set within one nibble, every byte but one, and every byte.
    std::vector<std::pair<std::string, std::array<bool, 256>>> sets{
        {"one byte", SetOf("<")},
        {"two bytes", SetOf("<>")},
        {"three bytes", SetOf("&#;")},
        {"four bytes", SetOf("\x8a\x9a\xe8\xc8")},
        {"letters", SetOf("\x8a\x9a\x8e\x9e\xc8\xe8\xc6\xe6\xd0\xf0")},
        {"one nibble", SetOf("\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8d\x8e\x8f")},
    };
    std::array<bool, 256> all{};
    all.fill(true);
    sets.emplace_back("every byte", all);
    all[0] = false;
    sets.emplace_back("all but NUL", all);
    for (const auto& [what, members] : sets) {
        for (const std::size_t length : kEdgeLengths) {
            for (const int density : {0, 2, 300})
                CheckSet(random, members, SetText(random, members, length, density), what.c_str());
        }
        // A lone member at each place near the end of the text.
        for (std::size_t back = 1; back <= 40; ++back) {
            std::string text = SetText(random, members, 300, 0);
            const std::string member = SetText(random, members, 1, 1000);
            text.replace(text.size() - back, 1, member);
            CheckSet(random, members, text, what.c_str());
        }
    }
    for (int round = 0; round < 400; ++round) {
        const int nibbles = random.Uniform(1, 16);
        const int count = random.Uniform(1, std::min(nibbles * 16, random.Chance(50) ? 3 : 256));
        const std::array<bool, 256> members = RandomSet(random, count, nibbles);
        const int density = random.Chance(30) ? 0 : random.Uniform(1, 500);
        CheckSet(
            random, members,
            SetText(random, members, static_cast<std::size_t>(random.Uniform(0, 3000)), density),
            "random");
    }
}

// ---- The searcher ----

std::size_t FindText(std::string_view hay, std::string_view needle, bool case_sensitive,
                     std::size_t start) {
    const auto& lower = Cp1250LowerTable();
    for (std::size_t p = start; p + needle.size() <= hay.size(); ++p) {
        std::size_t i = 0;
        while (i < needle.size() &&
               (case_sensitive ? hay[p + i] == needle[i]
                               : lower[static_cast<unsigned char>(hay[p + i])] ==
                                     lower[static_cast<unsigned char>(needle[i])])) {
            ++i;
        }
        if (i == needle.size())
            return p;
    }
    return kNpos;
}

std::string MixCase(Random& random, std::string text) {
    for (char& c : text) {
        const auto b = static_cast<unsigned char>(c);
        c = static_cast<char>(random.Chance(50) ? Cp1250ToUpper(b) : Cp1250ToLower(b));
    }
    return text;
}

// A text with about `density` percent of the needle's own bytes (in either case, where case does
// not count) among letters, digits and blanks that are none of them, so that the filter of rare
// bytes finds quiet text where the density is low.
std::string Hay(Random& random, const std::string& needle, bool case_sensitive, std::size_t length,
                int density) {
    const auto& lower = Cp1250LowerTable();
    std::array<bool, 256> own{};
    for (const char c : needle)
        own[lower[static_cast<unsigned char>(c)]] = true;
    std::string others;
    for (const char c : std::string_view("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                         "0123456789 \r\n<>=\"/")) {
        if (!own[lower[static_cast<unsigned char>(c)]])
            others += c;
    }
    std::string hay;
    while (hay.size() < length) {
        if (random.Uniform(0, 99) < density) {
            std::string byte(1, needle[static_cast<std::size_t>(
                                    random.Uniform(0, static_cast<int>(needle.size()) - 1))]);
            hay += case_sensitive ? byte : MixCase(random, byte);
        } else {
            hay += others[static_cast<std::size_t>(
                random.Uniform(0, static_cast<int>(others.size()) - 1))];
        }
    }
    return hay;
}

void CheckSearch(Random& random, const std::string& needle, bool case_sensitive,
                 const std::string& hay, const char* what) {
    const ExactBuffer buffer(hay);
    std::vector<fast::Searcher> searchers;
    for (const fast::ScanKernels* form : Forms())
        searchers.emplace_back(needle, case_sensitive, *form);
    std::vector<std::size_t> starts{hay.size(), hay.size() + 1};
    for (int k = 0; k < 3; ++k)
        starts.push_back(static_cast<std::size_t>(random.Uniform(0, static_cast<int>(hay.size()))));
    for (std::size_t at = 0;;) {
        starts.push_back(at);
        const std::size_t found = FindText(hay, needle, case_sensitive, at);
        if (found == kNpos)
            break;
        at = found + 1;
    }
    for (const std::size_t start : starts) {
        const std::size_t want = FindText(hay, needle, case_sensitive, start);
        for (std::size_t s = 0; s < searchers.size(); ++s) {
            ASSERT_EQ(searchers[s].Find(buffer.view(), start), want)
                << Forms()[s]->name << ", needle \"" << needle << "\" "
                << (case_sensitive ? "exact" : "any case") << ", " << what << ", length "
                << hay.size() << ", start " << start;
        }
    }
}

TEST(ScanForms, SearchersFindTheSameMatches) {
    Random random(6303);
    // Chosen needles: the start-up search text, one and two bytes, a run of one byte, signs of
    // tags, letters above 0x7F with their case pairs, character references, and needles about
    // as long as a vector and a block.
    std::vector<std::string> needles{"charset=windows-1250",
                                     "a",
                                     "\x8a",
                                     "-1",
                                     "\xc8"
                                     "a",
                                     "ab",
                                     "aaaa",
                                     "x=\"y\"",
                                     "\x9a\x9a\x9a",
                                     "&#268;",
                                     "\xe8\xc8\x9a\x8a\xbe"};
    for (const std::size_t length : {31, 32, 33, 127, 128, 129})
        needles.push_back(Hay(random, "xyzXYZ\xe8\xc8", true, length, 100));
    for (const std::string& needle : needles) {
        for (const bool case_sensitive : {true, false}) {
            // Texts whose ends fall at each edge of the loops for this needle: its vectors and
            // blocks need room for the whole needle after their last position.
            std::vector<std::size_t> lengths = kEdgeLengths;
            for (const std::size_t edge : {32, 128, 256}) {
                for (int d = -2; d <= 2; ++d)
                    lengths.push_back(needle.size() - 1 + edge + static_cast<std::size_t>(d));
            }
            for (const std::size_t length : lengths) {
                for (const int density : {0, 2, 60}) {
                    std::string hay = Hay(random, needle, case_sensitive, length, density);
                    CheckSearch(random, needle, case_sensitive, hay, "edge length");
                    // The needle at the very end, and where a block or vector ends.
                    if (hay.size() >= needle.size()) {
                        const std::string match = case_sensitive ? needle : MixCase(random, needle);
                        hay.replace(hay.size() - needle.size(), needle.size(), match);
                        CheckSearch(random, needle, case_sensitive, hay, "at the end");
                        for (const std::size_t at : {31, 32, 127, 128, 159, 160}) {
                            if (at + needle.size() <= hay.size())
                                hay.replace(at, needle.size(), match);
                        }
                        CheckSearch(random, needle, case_sensitive, hay, "at the edges");
                    }
                }
            }
            // Long texts, so that the rarest byte alone skips quiet blocks, and, where it is
            // common, gives way to both bytes.
            for (const int density : {0, 1, 5, 30, 90}) {
                std::string hay = Hay(random, needle, case_sensitive, 16000, density);
                for (int k = 0; k < 3; ++k) {
                    const std::size_t at = static_cast<std::size_t>(
                        random.Uniform(0, static_cast<int>(hay.size() - needle.size())));
                    hay.replace(at, needle.size(),
                                case_sensitive ? needle : MixCase(random, needle));
                }
                CheckSearch(random, needle, case_sensitive, hay, "long text");
            }
        }
    }
    // Random needles over a few bytes, so that they overlap themselves and the text is full of
    // their beginnings.
    const std::string letters = "aA\x8a\x9a-=";
    for (int round = 0; round < 600; ++round) {
        std::string needle;
        const int n = random.Uniform(1, 12);
        for (int i = 0; i < n; ++i)
            needle += letters[static_cast<std::size_t>(random.Uniform(0, 5))];
        const bool case_sensitive = random.Chance(50);
        std::string hay;
        const std::size_t length = static_cast<std::size_t>(random.Uniform(0, 1500));
        while (hay.size() < length) {
            hay += random.Chance(10)
                       ? needle
                       : std::string(1, letters[static_cast<std::size_t>(random.Uniform(0, 5))]);
            if (random.Chance(30))
                hay += static_cast<char>('b' + random.Uniform(0, 20));
        }
        CheckSearch(random, needle, case_sensitive, hay, "random");
    }
}

// The form is chosen once for the processor, and the test switch gives the plain one.
TEST(ScanForms, TheFastestFormIsTaken) {
    const fast::ScanKernels* avx2 = fast::Avx2Kernels();
    EXPECT_EQ(&fast::ActiveKernels(), avx2 != nullptr ? avx2 : &fast::PlainKernels());
    EXPECT_EQ(fast::HasVectorPath(), avx2 != nullptr);
    fast::UseVectorPath(false);
    EXPECT_EQ(&fast::ActiveKernels(), &fast::PlainKernels());
    EXPECT_FALSE(fast::HasVectorPath());
    fast::UseVectorPath(true);
    EXPECT_EQ(&fast::ActiveKernels(), avx2 != nullptr ? avx2 : &fast::PlainKernels());
    if (avx2 == nullptr)
        GTEST_SKIP() << "no AVX2 on this processor: the plain form alone was checked";
}

}  // namespace
}  // namespace velmora
