// The forms of the whole-page loops against each other and against loops written out here: every
// byte of each page, each length from 0 to 100 and around the 32-byte blocks and 4096-byte
// memory pages, and seeded random texts, from ASCII with a few letters to no ASCII at all, with
// characters the page lacks and invalid bytes put in. Every input and output stands in a buffer
// of exactly the size the loops are promised, so that a loop that reads or writes past it trips
// the address sanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tables/codepage.h"
#include "text/page/kernels.h"
#include "text/scan/scan.h"
#include "text/whole_page.h"

namespace velmora {
namespace {

std::vector<const page::PageKernels*> Forms() {
    std::vector<const page::PageKernels*> forms{&page::PlainPageKernels()};
    if (page::Avx2PageKernels() != nullptr)
        forms.push_back(page::Avx2PageKernels());
    return forms;
}

// A buffer of exactly `room` bytes; Exact also copies the bytes into one of their size.
std::unique_ptr<char[]> Room(std::size_t room) {
    return std::make_unique<char[]>(room);
}

// Not inlined: GCC 12 takes a size it cannot bound at a call site for one past the largest
// object (a false -Wstringop-overflow).
__attribute__((noinline)) std::unique_ptr<char[]> Exact(std::string_view bytes) {
    auto buffer = Room(bytes.size());
    std::copy(bytes.begin(), bytes.end(), buffer.get());
    return buffer;
}

std::string Utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

class Random {
  public:
    explicit Random(std::uint32_t seed) : rng_(seed) {}
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool Chance(int percent) { return Uniform(0, 99) < percent; }

    // Bytes of a code page, `high` in a hundred of them 128 or more, in runs now and then.
    std::string PageText(std::size_t size, int high) {
        std::string s;
        while (s.size() < size) {
            const bool up = Chance(high);
            const int run = Chance(10) ? Uniform(1, 40) : 1;
            for (int k = 0; k < run && s.size() < size; ++k)
                s += static_cast<char>(up ? Uniform(128, 255) : Uniform(0, 127));
        }
        return s;
    }

  private:
    std::mt19937 rng_;
};

// Lengths around the 32-byte blocks and the 4096-byte memory pages.
std::vector<std::size_t> EdgeLengths() {
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 100; ++n)
        lengths.push_back(n);
    for (std::size_t n : {127, 128, 129, 4063, 4064, 4065, 4095, 4096, 4097, 8191, 8192, 8193})
        lengths.push_back(n);
    return lengths;
}

// ---- Code page to UTF-8 ----

std::string ExpectedUtf8(std::string_view text, CodePage page) {
    std::string out;
    for (char b : text)
        out += Utf8(CodePageToUnicode(page, static_cast<unsigned char>(b)));
    return out;
}

void CheckToUtf8(std::string_view text, CodePage page, const char* what) {
    const page::ToUtf8Tables tables = page::MakeToUtf8Tables(CodePageTables(page));
    const std::string want = ExpectedUtf8(text, page);
    for (const page::PageKernels* form : Forms()) {
        const auto src = Exact(text);
        ASSERT_EQ(form->utf8_size(tables, src.get(), text.size()), want.size())
            << form->name << ", " << what << ", length " << text.size();
        const auto dst = Room(want.size() + 3);
        ASSERT_EQ(form->to_utf8(tables, src.get(), text.size(), dst.get()), want.size())
            << form->name << ", " << what;
        ASSERT_EQ(std::string_view(dst.get(), want.size()), want)
            << form->name << ", " << what << ", length " << text.size();
    }
}

TEST(WholePageForms, ToUtf8GivesTheSameBytes) {
    std::string every;
    for (int b = 0; b < 256; ++b)
        every += static_cast<char>(b);
    Random random(7301);
    for (CodePage page : kCodePages) {
        SCOPED_TRACE(std::string(CodePageTableName(page)));
        // Every byte, at each shift against the blocks.
        for (std::size_t shift = 0; shift < 33; ++shift)
            CheckToUtf8(std::string(shift, 'a') + every + every, page, "every byte");
        for (std::size_t n : EdgeLengths()) {
            for (int high : {0, 3, 50, 100})
                CheckToUtf8(random.PageText(n, high), page, "edge length");
        }
        for (int i = 0; i < 200; ++i) {
            const auto n = static_cast<std::size_t>(random.Uniform(0, 3000));
            CheckToUtf8(random.PageText(n, random.Uniform(0, 100)), page, "random");
        }
    }
}

// ---- UTF-8 to a code page ----

// A pass as the conversion runs it: from stop to stop, over every character the page lacks,
// until the end or an invalid sequence. What it read, wrote and stopped at, in order.
struct Trace {
    std::string out;
    std::vector<page::Utf8Progress> stops;
};

Trace RunFromUtf8(const page::PageKernels& form, const page::FromUtf8Tables& tables,
                  std::string_view text) {
    const auto src = Exact(text);
    // The room the loops are promised: one byte for each byte read, a lacking character
    // taking one in place of its sequence.
    const auto dst = Room(text.size());
    Trace trace;
    page::Utf8Progress at;
    for (;;) {
        at = form.from_utf8(tables, src.get(), text.size(), dst.get(), at);
        trace.stops.push_back(at);
        if (at.stop != page::Utf8Stop::kLacking)
            break;
        dst[at.written++] = '?';
        at.read += at.length;
    }
    trace.out.assign(dst.get(), at.written);
    return trace;
}

void CheckFromUtf8(std::string_view text, CodePage page, const char* what) {
    const page::FromUtf8Tables tables{CodePageTables(page).from_unicode.data()};
    const Trace want = RunFromUtf8(page::PlainPageKernels(), tables, text);
    for (const page::PageKernels* form : Forms()) {
        const Trace got = RunFromUtf8(*form, tables, text);
        ASSERT_EQ(got.stops.size(), want.stops.size()) << form->name << ", " << what;
        for (std::size_t i = 0; i < want.stops.size(); ++i) {
            const page::Utf8Progress& g = got.stops[i];
            const page::Utf8Progress& w = want.stops[i];
            ASSERT_EQ(g.stop, w.stop) << form->name << ", " << what << ", stop " << i;
            ASSERT_EQ(g.read, w.read) << form->name << ", " << what << ", stop " << i;
            ASSERT_EQ(g.written, w.written) << form->name << ", " << what << ", stop " << i;
            ASSERT_EQ(g.code_point, w.code_point) << form->name << ", " << what;
        }
        ASSERT_EQ(got.out, want.out) << form->name << ", " << what;
    }
}

// UTF-8 of a page's text with, now and then, a character no page has or a byte that breaks
// the UTF-8 (a lone lead byte, a continuation byte, a cut sequence).
std::string SpoiledUtf8(Random& random, std::string_view page_text, CodePage page, int percent) {
    static const char32_t kLacking[] = {0x3A9,  0x5D0,   0x800,   0xFEFF,
                                        0xFFFD, 0x10000, 0x1F600, 0x10FFFF};
    static const char* kBroken[] = {"\xC4",     "\x80",         "\xE2\x82",         "\xF0\x9F\x98",
                                    "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"};
    std::string out;
    for (char b : page_text) {
        if (random.Chance(percent)) {
            if (random.Chance(80))
                out += Utf8(kLacking[random.Uniform(0, 7)]);
            else
                out += kBroken[random.Uniform(0, 7)];
        }
        out += Utf8(CodePageToUnicode(page, static_cast<unsigned char>(b)));
    }
    return out;
}

TEST(WholePageForms, FromUtf8GivesTheSameBytesAndStops) {
    Random random(7302);
    for (CodePage page : kCodePages) {
        SCOPED_TRACE(std::string(CodePageTableName(page)));
        std::string every;
        for (int b = 0; b < 256; ++b)
            every += Utf8(CodePageToUnicode(page, static_cast<unsigned char>(b)));
        for (std::size_t shift = 0; shift < 33; ++shift)
            CheckFromUtf8(std::string(shift, 'a') + every + every, page, "every byte");
        for (std::size_t n : EdgeLengths()) {
            for (int high : {0, 3, 50, 100}) {
                const std::string text = random.PageText(n, high);
                CheckFromUtf8(ExpectedUtf8(text, page), page, "edge length");
                CheckFromUtf8(SpoiledUtf8(random, text, page, 2), page, "edge length, spoiled");
                // The text cut at each of its last bytes: sequences cut short at the end.
                const std::string utf8 = ExpectedUtf8(text, page);
                for (std::size_t cut = 1; cut <= 3 && cut <= utf8.size(); ++cut)
                    CheckFromUtf8(std::string_view(utf8).substr(0, utf8.size() - cut), page,
                                  "edge length, cut");
            }
        }
        for (int i = 0; i < 200; ++i) {
            const std::string text = random.PageText(
                static_cast<std::size_t>(random.Uniform(0, 3000)), random.Uniform(0, 100));
            CheckFromUtf8(ExpectedUtf8(text, page), page, "random");
            CheckFromUtf8(SpoiledUtf8(random, text, page, random.Uniform(0, 5)), page,
                          "random, spoiled");
        }
    }
}

// The whole conversion the same in either form: the vector forms on and off.
TEST(WholePageForms, TheConversionIsTheSameWithTheVectorFormsOff) {
    Random random(7303);
    for (int i = 0; i < 100; ++i) {
        const CodePage page = kCodePages[static_cast<std::size_t>(random.Uniform(0, 2))];
        const std::string text = random.PageText(static_cast<std::size_t>(random.Uniform(0, 2000)),
                                                 random.Uniform(0, 30));
        const std::string utf8 = SpoiledUtf8(random, text, page, random.Chance(50) ? 0 : 1);
        std::vector<std::string> results;
        for (bool vector : {true, false}) {
            fast::UseVectorPath(vector);
            std::string r = CodePageToUtf8(text, page);
            for (LackingRule rule : {LackingRule::kReference, LackingRule::kRefuse}) {
                const WholePageResult back = Utf8ToCodePage(utf8, page, rule);
                r += "|" + std::to_string(static_cast<int>(back.outcome)) + ":" +
                     std::to_string(back.place.offset) + ":" + back.text;
            }
            results.push_back(r);
        }
        fast::UseVectorPath(true);
        ASSERT_EQ(results[0], results[1]) << "text " << i;
    }
}

}  // namespace
}  // namespace velmora
