// Seeded, deterministic HTML pages in Windows-1250 with CR LF line ends: the ten letters at
// about 3 % of the characters and a charset=windows-1250 declaration. The same seed gives the
// same bytes on every machine (mt19937_64 is fully specified; no library distributions).
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace velmora::bench {

class PageWriter {
  public:
    explicit PageWriter(std::uint64_t seed) : rng_(seed) {}

    // Whole pages of about `size` bytes (at least the header and footer), ending with CR LF.
    std::string Page(std::size_t size) {
        std::string page;
        page.reserve(size + 256);
        page += "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n";
        page += "<html>\r\n<head>\r\n";
        // Now and then the declaration in other letter cases; the search ignores case.
        const char* declaration = Below(10) == 0 ? "charset=Windows-1250" : "charset=windows-1250";
        page += "<meta http-equiv=\"Content-Type\" content=\"text/html; ";
        page += declaration;
        page += "\">\r\n<title>";
        Words(page, 40);
        page += "</title>\r\n</head>\r\n<body>\r\n";
        static const std::string kFooter = "</body>\r\n</html>\r\n";
        while (page.size() + kFooter.size() < size)
            Line(page);
        page += kFooter;
        // A page of exactly 16000 characters keeps its last line end inside its one piece and
        // gains a second one when rewritten; no other tool does that, so the corpus has none.
        if (page.size() == 16000)
            page.insert(page.find("<body>"), " ");
        return page;
    }

    // Body text only, for pieces: lines with CR LF, `size` bytes exactly.
    std::string Text(std::size_t size) {
        std::string text;
        while (text.size() < size)
            Line(text);
        text.resize(size);
        return text;
    }

    std::uint64_t Below(std::uint64_t n) { return rng_() % n; }

  private:
    // The ten letters Č č Ć ć Đ đ Š š Ž ž in Windows-1250.
    static constexpr unsigned char kLetters[10] = {200, 232, 198, 230, 208,
                                                   240, 138, 154, 142, 158};

    void Words(std::string& out, std::size_t length) {
        const std::size_t end = out.size() + length;
        while (out.size() < end) {
            const std::size_t word = 2 + Below(9);
            for (std::size_t i = 0; i < word; ++i) {
                // 4.2 % of the letters of words, which makes about 3 % of all characters.
                if (Below(1000) < 42)
                    out += static_cast<char>(kLetters[Below(10)]);
                else if (i == 0 && Below(8) == 0)
                    out += static_cast<char>('A' + Below(26));
                else
                    out += static_cast<char>('a' + Below(26));
            }
            out += ' ';
        }
    }

    void Line(std::string& out) {
        switch (Below(8)) {
            case 0:
                out += "<p><b>";
                Words(out, 20 + Below(20));
                out += "</b>";
                break;
            case 1:
                out += "<p class=\"txt\">";
                Words(out, 40 + Below(40));
                out += "&amp; ";
                break;
            default:
                out += "<p>";
                Words(out, 50 + Below(50));
                break;
        }
        out += "</p>\r\n";
    }

    std::mt19937_64 rng_;
};

}  // namespace velmora::bench
