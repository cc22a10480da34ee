// The detection benchmark's two halves; bench/detect_bench.sh runs them around enca and uchardet.
//
//   detect_bench pages TEXT DIR [--pages N] [--seed S]
//       TEXT: Croatian text in UTF-8 (the msgstr texts of the Debian hr translations, or any
//       other). Writes N pages (default 200) of 30, 80, 200 and 2000 characters, each holding at
//       least one of the ten letters, from a seeded choice of places in TEXT, each encoded in
//       every table: DIR/<table>/<size>/<n>.txt. The same pages in every table.
//   detect_bench msgstr < PO > TEXT
//       The msgstr texts of a catalogue (the output of msgunfmt), one after another, each
//       ending in a newline, with their escapes read.
//   detect_bench table DIR ENCA UCHARDET
//       ENCA, UCHARDET: the answers of `enca -L hr -i` and `uchardet` over the pages, one line
//       "path: NAME" each. Detects every page with this program and prints the table of the
//       share of right answers, by table and size, for the three.
//
// A page's characters other than the ten letters, written as the table's page would hold them:
//   Windows-1250, ISO 8859-2, DOS 852: in that code page (iconv); what it cannot hold is left out
//   Unicode UTF-8 (the letters as &#268;, declared charset=utf-8): from 0x80 up as references
//       too (&#8222;), an ASCII page as such pages are written (real UTF-8 around the letters'
//       references is UTF-8, whatever its letters)
//   Symbolic HTML tags (declared windows-1250): in Windows-1250, what it cannot hold left out
//   CROSCII (7-bit, declared ISO-8859-1): ASCII and ISO 8859-1 characters; the ten signs that
//       CROSCII gives the letters, and what ISO 8859-1 cannot hold, left out
//   UTF-8: the text as it is
//   ASCII: the text without the diacritics (Č as C, Đ as D, ...) and without its other
//       characters from 0x80 up: Croatian as it is often typed, where no table should be read
// A guess is right when converting the page's letters from the guessed table gives the same
// bytes as converting them from the true one (so a tie between tables that write this page's
// letters alike is right); for the UTF-8 pages, when the guess is UTF-8; for the ASCII pages,
// when the guess converts nothing (no table, UTF-8 or ASCII, or a table none of whose forms the
// page holds).
#include <iconv.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tables/code_table.h"
#include "tables/codepage.h"
#include "text/conversion_plan.h"
#include "text/convert_text.h"
#include "text/detect.h"

namespace {

using velmora::CodeTable;

constexpr int kSizes[] = {30, 80, 200, 2000};

struct BenchTable {
    const char* key;         // the folder of its pages
    const char* name;        // the selector name, or "UTF-8"
    const char* iconv_name;  // the code page of its other characters, or null
};

const std::vector<BenchTable>& Tables() {
    static const std::vector<BenchTable> tables{
        {"cp1250", "Windows CP-1250", "WINDOWS-1250"},
        {"iso8859-2", "ISO 8859-2", "ISO-8859-2"},
        {"references", "Unicode UTF-8", nullptr},
        {"cp852", "MS DOS CP-852", "IBM852"},
        {"croscii", "CROSCII CP-999", "ISO-8859-1"},
        {"symbolic", "Symbolic HTML tags", "WINDOWS-1250"},
        {"utf-8", "UTF-8", nullptr},
        {"ascii", "ASCII", nullptr},
    };
    return tables;
}

void MakeDir(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << path << "\n";
        std::exit(1);
    }
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) {
        std::cerr << "cannot write " << path << "\n";
        std::exit(1);
    }
}

std::vector<char32_t> DecodeUtf8(const std::string& text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        int length = b0 < 0x80 ? 1 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
            ++i;  // a stray byte: left out
            continue;
        }
        char32_t cp = length == 1 ? b0 : (b0 & (0x7F >> length));
        for (int k = 1; k < length; ++k)
            cp = (cp << 6) |
                 (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
        out.push_back(cp);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

std::string EncodeUtf8(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

constexpr char32_t kLetters[10] = {U'Č', U'č', U'Ć', U'ć', U'Đ', U'đ', U'Š', U'š', U'Ž', U'ž'};

int LetterIndex(char32_t cp) {
    for (int i = 0; i < 10; ++i) {
        if (kLetters[i] == cp)
            return i;
    }
    return -1;
}

// One character in a code page through iconv, or nothing when it cannot hold it.
class CodePage {
  public:
    explicit CodePage(const char* name) : cd_(iconv_open(name, "UTF-8")) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            std::perror(name);
            std::exit(1);
        }
    }
    ~CodePage() { iconv_close(cd_); }
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;

    std::string Of(char32_t cp) {
        std::string in = EncodeUtf8(cp);
        char out[8];
        char* in_ptr = in.data();
        std::size_t in_left = in.size();
        char* out_ptr = out;
        std::size_t out_left = sizeof out;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1))
            return {};
        return std::string(out, static_cast<std::size_t>(out_ptr - out));
    }

  private:
    iconv_t cd_;
};

std::string EncodePage(const std::vector<char32_t>& page, const BenchTable& table) {
    const std::string name = table.name;
    std::string out;
    if (name == "ASCII") {
        static constexpr char kBase[] = "CcCcDdSsZz";
        for (char32_t cp : page) {
            const int letter = LetterIndex(cp);
            if (letter >= 0)
                out += kBase[letter];
            else if (cp < 0x80)
                out += static_cast<char>(cp);
        }
        return out;
    }
    if (name == "UTF-8") {
        for (char32_t cp : page)
            out += EncodeUtf8(cp);
        return out;
    }
    const CodeTable* letters = velmora::FindCodeTable(name, {});
    const bool croscii = name == velmora::table_names::kCroscii;
    std::unique_ptr<CodePage> code_page;
    if (table.iconv_name != nullptr)
        code_page = std::make_unique<CodePage>(table.iconv_name);
    for (char32_t cp : page) {
        const int letter = LetterIndex(cp);
        if (letter >= 0) {
            out += (*letters)[static_cast<std::size_t>(letter) + 1];
        } else if (croscii && cp < 0x80 &&
                   std::string_view("^~]}\\|[{@`").find(static_cast<char>(cp)) !=
                       std::string_view::npos) {
            // CROSCII cannot hold these signs: they are its letters.
        } else if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (name == velmora::table_names::kUnicodeUtf8) {
            out += "&#" + std::to_string(cp) + ";";
        } else if (code_page) {
            out += code_page->Of(cp);
        } else {
            out += EncodeUtf8(cp);
        }
    }
    return out;
}

int MakePages(const std::string& text_path, const std::string& dir, int count, unsigned seed) {
    const std::vector<char32_t> text = DecodeUtf8(ReadAll(text_path));
    MakeDir(dir);
    for (const BenchTable& table : Tables()) {
        MakeDir(dir + "/" + table.key);
        for (int size : kSizes)
            MakeDir(dir + "/" + table.key + "/" + std::to_string(size));
    }
    for (int size : kSizes) {
        std::mt19937 random(seed + static_cast<unsigned>(size));
        std::uniform_int_distribution<std::size_t> place(
            0, text.size() - static_cast<std::size_t>(size) - 1);
        for (int n = 0; n < count;) {
            std::size_t start = place(random);
            // From the start of a word.
            while (start < text.size() - static_cast<std::size_t>(size) && start > 0 &&
                   text[start - 1] != U' ' && text[start - 1] != U'\n')
                ++start;
            if (start + static_cast<std::size_t>(size) > text.size())
                continue;
            const std::vector<char32_t> page(
                text.begin() + static_cast<std::ptrdiff_t>(start),
                text.begin() + static_cast<std::ptrdiff_t>(start) + size);
            bool has_letter = false;
            for (char32_t cp : page)
                has_letter = has_letter || LetterIndex(cp) >= 0;
            if (!has_letter)
                continue;
            for (const BenchTable& table : Tables()) {
                WriteAll(dir + "/" + table.key + "/" + std::to_string(size) + "/" +
                             std::to_string(n) + ".txt",
                         EncodePage(page, table));
            }
            ++n;
        }
    }
    return 0;
}

// ---- The texts of a catalogue ----

// The text of a quoted line of a catalogue, its escapes read.
std::string Unquote(std::string_view line) {
    const std::size_t open = line.find('"');
    const std::size_t close = line.rfind('"');
    std::string out;
    if (open == std::string_view::npos || close <= open)
        return out;
    for (std::size_t i = open + 1; i < close; ++i) {
        if (line[i] != '\\' || i + 1 >= close) {
            out += line[i];
            continue;
        }
        const char c = line[++i];
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    }
    return out;
}

int Msgstr() {
    std::string line;
    std::string text;
    bool in_msgstr = false;
    auto flush = [&] {
        if (!text.empty())
            std::cout << text << (text.back() == '\n' ? "" : "\n");
        text.clear();
    };
    while (std::getline(std::cin, line)) {
        if (line.starts_with("msgstr")) {
            flush();
            in_msgstr = true;
            text = Unquote(line);
        } else if (in_msgstr && line.starts_with("\"")) {
            text += Unquote(line);
        } else {
            in_msgstr = false;
        }
    }
    flush();
    return 0;
}

// ---- The table ----

std::map<std::string, std::string> ReadAnswers(const std::string& path) {
    std::map<std::string, std::string> answers;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t colon = line.rfind(": ");
        if (colon == std::string::npos)
            continue;
        answers[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return answers;
}

// The table a peer tool's name stands for: a selector name, "UTF-8", or empty.
std::string PeerTable(const std::string& answer) {
    if (answer == "CP1250" || answer == "WINDOWS-1250")
        return "Windows CP-1250";
    if (answer == "ISO-8859-2")
        return "ISO 8859-2";
    if (answer == "IBM852" || answer == "CP852")
        return "MS DOS CP-852";
    if (answer == "UTF-8")
        return "UTF-8";
    if (answer == "ASCII")
        return "ASCII";
    return {};
}

// The page's letters converted from the table into marks that no page holds.
std::string Marked(const std::string& page, const std::string& table_name) {
    CodeTable marks{""};
    for (int i = 0; i < 10; ++i)
        marks.push_back(std::string("\x01") + static_cast<char>('0' + i));
    velmora::PlanInputs inputs;
    inputs.old_table_name = table_name;
    inputs.search_replace = false;
    const velmora::ConversionPlan plan = velmora::ComputeConversionPlan(inputs);
    return velmora::ConvertText(page, *velmora::FindCodeTable(table_name, {}), marks, plan);
}

bool Right(const std::string& page, const BenchTable& truth, const std::string& guess) {
    if (guess == "mixed")
        return false;
    if (std::string(truth.name) == "ASCII")
        return guess.empty() || guess == "UTF-8" || guess == "ASCII" || Marked(page, guess) == page;
    if (guess.empty() || guess == "ASCII")
        return false;
    if (std::string(truth.name) == "UTF-8" || guess == "UTF-8")
        return guess == truth.name;
    return Marked(page, guess) == Marked(page, truth.name);
}

std::string Percent(int right, int total) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f %%", 100.0 * right / total);
    return text;
}

int PrintTable(const std::string& dir, const std::string& enca_path,
               const std::string& uchardet_path) {
    const auto enca = ReadAnswers(enca_path);
    const auto uchardet = ReadAnswers(uchardet_path);
    const auto candidates =
        velmora::DetectionCandidates(velmora::OldSelectorNames(), velmora::CustomTables{});
    std::cout << "| table | characters | pages | vlm --detect | enca -L hr | uchardet |\n"
              << "|---|---:|---:|---:|---:|---:|\n";
    bool shortfall = false;
    for (const BenchTable& table : Tables()) {
        const std::string name = table.name;
        const bool peers_know = name == "Windows CP-1250" || name == "ISO 8859-2" ||
                                name == "MS DOS CP-852" || name == "UTF-8" || name == "ASCII";
        for (int size : kSizes) {
            int total = 0;
            int ours = 0;
            int enca_right = 0;
            int uchardet_right = 0;
            for (int n = 0;; ++n) {
                const std::string path = dir + "/" + table.key + "/" + std::to_string(size) + "/" +
                                         std::to_string(n) + ".txt";
                std::ifstream probe(path);
                if (!probe)
                    break;
                probe.close();
                const std::string page = ReadAll(path);
                ++total;
                const velmora::Detection detection = velmora::DetectTable(page, candidates);
                std::string guess;
                if (detection.kind == velmora::DetectedKind::kUtf8)
                    guess = "UTF-8";
                else if (detection.kind == velmora::DetectedKind::kMixed)
                    guess = "mixed";
                else if (detection.kind == velmora::DetectedKind::kTable)
                    guess = detection.tables.front();
                if (Right(page, table, guess)) {
                    ++ours;
                } else if (std::getenv("DETECT_BENCH_MISSES") != nullptr) {
                    std::cerr << path << ": " << (guess.empty() ? "-" : guess) << " ("
                              << detection.confidence << ")\n";
                }
                auto peer = [&](const std::map<std::string, std::string>& answers) {
                    const auto it = answers.find(path);
                    return it == answers.end() ? std::string() : PeerTable(it->second);
                };
                enca_right += Right(page, table, peer(enca)) ? 1 : 0;
                uchardet_right += Right(page, table, peer(uchardet)) ? 1 : 0;
            }
            if (total == 0)
                continue;
            std::cout << "| " << name << " | " << size << " | " << total << " | "
                      << Percent(ours, total) << " | "
                      << (peers_know ? Percent(enca_right, total) : "—") << " | "
                      << (peers_know ? Percent(uchardet_right, total) : "—") << " |\n";
            if ((size >= 200 && ours < total) ||
                (peers_know && (ours < enca_right || ours < uchardet_right)))
                shortfall = true;
        }
    }
    return shortfall ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 3 && args[0] == "pages") {
        int count = 200;
        unsigned seed = 1250;
        for (std::size_t i = 3; i + 1 < args.size(); i += 2) {
            if (args[i] == "--pages")
                count = std::stoi(args[i + 1]);
            else if (args[i] == "--seed")
                seed = static_cast<unsigned>(std::stoul(args[i + 1]));
        }
        return MakePages(args[1], args[2], count, seed);
    }
    if (args.size() == 1 && args[0] == "msgstr")
        return Msgstr();
    if (args.size() == 4 && args[0] == "table")
        return PrintTable(args[1], args[2], args[3]);
    std::cerr << "usage: detect_bench msgstr < PO > TEXT\n"
                 "       detect_bench pages TEXT DIR [--pages N] [--seed S]\n"
                 "       detect_bench table DIR ENCA UCHARDET\n";
    return 2;
}
