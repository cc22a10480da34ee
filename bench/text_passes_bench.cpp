// The core passes on 16000-character pieces, fast and plain side by side: the letters of every
// built-in old/new pair with the start-up search text, the search text alone, tag stripping,
// whole pages between each code page and UTF-8 (with iconv(3) beside them) and between two code
// pages, and memchr over the same piece as the floor. Bytes per second are of the input piece.
// The fast form is prepared once, as a folder of the run prepares it; Prepare times that alone.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "corpus_text.h"
#include "tables/code_table.h"
#include "text/conversion_plan.h"
#include "text/convert_text.h"
#include "text/convert_text_fast.h"
#include "text/detect.h"
#include "text/scan/scan.h"
#include "text/strip_tags.h"
#include "text/whole_page.h"

namespace velmora {
namespace {

constexpr std::size_t kPiece = 16000;
// Pieces converted between two pauses of the timer: 256 KB, as fresh from a file as the run's.
constexpr int kBatch = 16;

const CodeTable& Table(std::string_view name) {
    return *FindCodeTable(name, CustomTables{});
}

// A page's piece in Windows-1250 with its declaration, its letters written as `old_name` writes
// them.
std::string PieceIn(std::string_view old_name) {
    bench::PageWriter writer(16000);
    std::string text =
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">\r\n";
    text += writer.Text(kPiece);
    CodeTable from = Table(table_names::kWindows1250);
    CodeTable to = Table(old_name);
    from[0] = Table(table_names::kWindows1250)[0];
    to[0] = Table(old_name)[0];
    const ConversionPlan letters_and_header{0, 10, 1, 1};
    if (from[0].empty() || to[0].empty())
        from[0].clear();
    text = ConvertTextPlain(std::move(text), from, to, letters_and_header);
    text.resize(kPiece);
    return text;
}

// One form of the pass, with its tables and plan.
using Convert = std::function<std::string(std::string)>;

// The fast form as a run applies it: the program prepared once for the folder (timed on its
// own by the Prepare benchmarks), then applied to every piece.
Convert FastForm(const CodeTable& from, const CodeTable& to, const ConversionPlan& plan) {
    auto program =
        std::make_shared<const ConversionProgram>(ConversionProgram::Prepare(from, to, plan));
    return [program](std::string piece) { return program->Apply(std::move(piece)); };
}

Convert PlainForm(const CodeTable& from, const CodeTable& to, const ConversionPlan& plan) {
    return [from, to, plan](std::string piece) {
        return ConvertTextPlain(std::move(piece), from, to, plan);
    };
}

using Form = Convert (*)(const CodeTable&, const CodeTable&, const ConversionPlan&);

void RunConvert(benchmark::State& state, const Convert& convert, const std::string& piece) {
    std::vector<std::string> batch(kBatch);
    std::size_t out_bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (std::string& p : batch)
            p = piece;
        state.ResumeTiming();
        for (std::string& p : batch) {
            p = convert(std::move(p));
            benchmark::DoNotOptimize(p.data());
        }
        out_bytes = batch[0].size();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBatch *
                            static_cast<std::int64_t>(piece.size()));
    state.counters["out_bytes"] = static_cast<double>(out_bytes);
}

void RegisterLetters() {
    for (const std::string& old_name : OldSelectorNames()) {
        for (const std::string& new_name : NewSelectorNames()) {
            // The start-up job for this pair: the old header searched without regard to case
            // and replaced by the new one, then the letters.
            CodeTable from = Table(old_name);
            CodeTable to = Table(new_name);
            PlanInputs inputs;
            inputs.old_table_name = old_name;
            const ConversionPlan plan = ComputeConversionPlan(inputs);
            const std::string piece = PieceIn(old_name);
            for (const auto& [form, make] : {std::pair<const char*, Form>{"fast", &FastForm},
                                             std::pair<const char*, Form>{"plain", &PlainForm}}) {
                benchmark::RegisterBenchmark(
                    ("Letters/" + old_name + " => " + new_name + "/" + form).c_str(),
                    [=](benchmark::State& state) {
                        RunConvert(state, make(from, to, plan), piece);
                    });
            }
            // What a folder pays once for the fast form.
            benchmark::RegisterBenchmark(("Prepare/" + old_name + " => " + new_name).c_str(),
                                         [=](benchmark::State& state) {
                                             for (auto _ : state) {
                                                 const ConversionProgram program =
                                                     ConversionProgram::Prepare(from, to, plan);
                                                 benchmark::DoNotOptimize(&program);
                                             }
                                         });
        }
    }
}

// The search text alone, found once near the start (the first piece of a page) and absent
// (every later piece).
void RegisterSearch() {
    const std::string found = PieceIn(table_names::kWindows1250);
    const std::string absent = bench::PageWriter(16001).Text(kPiece);
    for (const bool case_sensitive : {false, true}) {
        for (const bool present : {true, false}) {
            CodeTable from{"charset=windows-1250"};
            CodeTable to{"charset=ISO-8859-2"};
            const ConversionPlan plan{0, 0, 1, static_cast<std::int16_t>(case_sensitive ? 0 : 1)};
            for (const auto& [form, make] : {std::pair<const char*, Form>{"fast", &FastForm},
                                             std::pair<const char*, Form>{"plain", &PlainForm}}) {
                const std::string name = std::string("SearchOnly/") +
                                         (case_sensitive ? "exact" : "any case") +
                                         (present ? ", found" : ", absent") + "/" + form;
                const std::string& piece = present ? found : absent;
                benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
                    RunConvert(state, make(from, to, plan), piece);
                });
            }
        }
    }
}

void RegisterStripTags() {
    const std::string piece = PieceIn(table_names::kWindows1250);
    for (const auto& [form, strip] :
         {std::pair<const char*, std::string (*)(std::string_view)>{"fast", &StripTags},
          std::pair<const char*, std::string (*)(std::string_view)>{"plain", &StripTagsPlain}}) {
        benchmark::RegisterBenchmark(
            (std::string("StripTags/") + form).c_str(), [=](benchmark::State& state) {
                for (auto _ : state) {
                    std::string out = strip(piece);
                    benchmark::DoNotOptimize(out.data());
                }
                state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                                        static_cast<std::int64_t>(piece.size()));
            });
    }
}

// ---- The detection of a text's table ----

// DetectTable among the built-in old tables, as the guard before a conversion runs it: the
// corpus piece with its letters in Windows-1250, CROSCII (signs that code also holds) and real
// UTF-8, and a dense Croatian page (a letter or a sign from 0x80 up at every other character).
void RegisterDetect() {
    std::vector<std::pair<std::string, std::string>> texts;
    for (std::string_view table :
         {table_names::kWindows1250, table_names::kCroscii, table_names::kUnicodeUtf8})
        texts.emplace_back("corpus, " + std::string(table), PieceIn(table));
    std::string dense;
    std::mt19937_64 rng(16002);
    const std::string_view kDense = "\xC8\xE8\xC6\xE6\xD0\xF0\x8A\x9A\x8E\x9E\x84\x93\x96";
    while (dense.size() < kPiece) {
        dense += static_cast<char>('a' + rng() % 26);
        dense += kDense[rng() % kDense.size()];
    }
    texts.emplace_back("dense, Windows-1250", dense);
    const std::vector<DetectionCandidate> candidates =
        DetectionCandidates(OldSelectorNames(), CustomTables{});
    for (const auto& [name, text] : texts) {
        benchmark::RegisterBenchmark(("Detect/" + name).c_str(), [=](benchmark::State& state) {
            for (auto _ : state) {
                const Detection detection = DetectTable(text, candidates);
                benchmark::DoNotOptimize(detection.confidence);
            }
            state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                                    static_cast<std::int64_t>(text.size()));
        });
    }
}

// ---- Whole pages ----

// Texts of a code page: the corpus piece (ASCII with about 3 % of the ten letters), a dense
// one (Croatian letters and the signs „ “ – at every other character) and one of bytes 128 to
// 255 alone, each in the page's bytes. Bytes per second are of the input text: the page's bytes
// one way, their UTF-8 (up to three times as many) the other.
std::vector<std::pair<std::string, std::string>> PageTexts(CodePage page) {
    const std::string corpus = PieceIn(table_names::kWindows1250);
    std::string dense;
    std::string high;
    std::mt19937_64 rng(16002);
    const std::string_view kDense = "\xC8\xE8\xC6\xE6\xD0\xF0\x8A\x9A\x8E\x9E\x84\x93\x96";
    while (dense.size() < kPiece) {
        dense += static_cast<char>('a' + rng() % 26);
        dense += kDense[rng() % kDense.size()];
    }
    // Without the five bytes Windows-1250 leaves undefined, at which iconv would stop.
    while (high.size() < kPiece) {
        const auto b = static_cast<unsigned char>(128 + rng() % 128);
        if (page != CodePage::kWindows1250 || CodePageToUnicode(page, b) != b)
            high += static_cast<char>(b);
    }
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& [name, cp1250] :
         {std::pair<const char*, const std::string*>{"corpus", &corpus}, {"dense", &dense}}) {
        // In the other pages the signs they lack are left out.
        std::string text;
        for (char c : *cp1250) {
            const auto b = UnicodeToCodePage(page, Cp1250ToUnicode(static_cast<unsigned char>(c)));
            if (b)
                text += static_cast<char>(*b);
        }
        texts.emplace_back(name, text);
    }
    texts.emplace_back("bytes 128-255", high);
    return texts;
}

const char* IconvName(CodePage page) {
    switch (page) {
        case CodePage::kIso88592:
            return "ISO-8859-2";
        case CodePage::kDos852:
            return "IBM852";
        case CodePage::kWindows1250:
            break;
    }
    return "WINDOWS-1250";
}

// iconv(3) over the same text into a buffer of room enough, opened once.
std::string IconvAll(iconv_t cd, std::string text, std::size_t room) {
    std::string out(room, '\0');
    char* in = text.data();
    std::size_t in_left = text.size();
    char* at = out.data();
    std::size_t out_left = out.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    iconv(cd, &in, &in_left, &at, &out_left);
    out.resize(out.size() - out_left);
    return out;
}

void RegisterWholePage() {
    for (CodePage page : kCodePages) {
        const std::string page_name(CodePageTableName(page));
        for (const auto& [text_name, text] : PageTexts(page)) {
            const std::string utf8 = CodePageToUtf8(text, page);
            for (const bool vector : {true, false}) {
                const std::string form = vector ? "fast" : "plain";
                const std::string suffix = " (" + text_name + ")/" + form;
                benchmark::RegisterBenchmark(
                    ("WholePage/" + page_name + " => UTF-8" + suffix).c_str(),
                    [=](benchmark::State& state) {
                        fast::UseVectorPath(vector);
                        RunConvert(
                            state,
                            [page](std::string piece) { return CodePageToUtf8(piece, page); },
                            text);
                        fast::UseVectorPath(true);
                    });
                benchmark::RegisterBenchmark(
                    ("WholePage/UTF-8 => " + page_name + suffix).c_str(),
                    [=](benchmark::State& state) {
                        fast::UseVectorPath(vector);
                        RunConvert(
                            state,
                            [page](std::string piece) {
                                return Utf8ToCodePage(piece, page, LackingRule::kRefuse).text;
                            },
                            utf8);
                        fast::UseVectorPath(true);
                    });
            }
            // The C library's converter on the same texts, for comparison.
            const std::string suffix = " (" + text_name + ")/iconv";
            benchmark::RegisterBenchmark(("WholePage/" + page_name + " => UTF-8" + suffix).c_str(),
                                         [=](benchmark::State& state) {
                                             iconv_t cd = iconv_open("UTF-8", IconvName(page));
                                             RunConvert(
                                                 state,
                                                 [cd](std::string piece) {
                                                     const std::size_t room = piece.size() * 3;
                                                     return IconvAll(cd, std::move(piece), room);
                                                 },
                                                 text);
                                             iconv_close(cd);
                                         });
            benchmark::RegisterBenchmark(("WholePage/UTF-8 => " + page_name + suffix).c_str(),
                                         [=](benchmark::State& state) {
                                             iconv_t cd = iconv_open(IconvName(page), "UTF-8");
                                             RunConvert(
                                                 state,
                                                 [cd](std::string piece) {
                                                     const std::size_t room = piece.size();
                                                     return IconvAll(cd, std::move(piece), room);
                                                 },
                                                 utf8);
                                             iconv_close(cd);
                                         });
        }
    }
    // An HTML page with the signs ISO 8859-2 lacks: their references on the way.
    std::string marks = PieceIn(table_names::kWindows1250);
    for (std::size_t at = 0; at < marks.size(); at += 400)
        marks[at] = '\x84';  // „
    const std::string utf8 = CodePageToUtf8(marks, CodePage::kWindows1250);
    benchmark::RegisterBenchmark(
        "WholePage/UTF-8 => ISO 8859-2, references (corpus)/fast", [=](benchmark::State& state) {
            RunConvert(
                state,
                [](std::string piece) {
                    return Utf8ToCodePage(piece, CodePage::kIso88592, LackingRule::kReference).text;
                },
                utf8);
        });
}

// The whole-page mode between two code pages, each ordered pair, as an HTML page goes: the pass
// prepared once for the pair, the lacking characters written as references and the references
// of the way back taken back. The texts of the old page as above; the dense one and the bytes
// 128 to 255 hold many a sign the new page lacks.
void RegisterPagePairs() {
    for (CodePage from : kCodePages) {
        for (CodePage to : kCodePages) {
            if (from == to)
                continue;
            const std::string pair_name =
                std::string(CodePageTableName(from)) + " => " + std::string(CodePageTableName(to));
            std::vector<std::pair<std::string, std::string>> texts = PageTexts(from);
            if (from == CodePage::kWindows1250) {
                // A page of a real site: the corpus with „ “ – € at every 100th character.
                std::string signs = PieceIn(table_names::kWindows1250);
                const std::string_view kSigns = "\x84\x93\x96\x80";
                for (std::size_t at = 50; at < signs.size(); at += 100)
                    signs[at] = kSigns[(at / 100) % kSigns.size()];
                texts.emplace_back("signs", signs);
            }
            for (const auto& [text_name, text] : texts) {
                for (const bool vector : {true, false}) {
                    const std::string name = "WholePage/" + pair_name + " (" + text_name + ")/" +
                                             (vector ? "fast" : "plain");
                    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
                        fast::UseVectorPath(vector);
                        // The pass's scanners take their form when they are made.
                        const CodePagePass form(from, to);
                        RunConvert(
                            state,
                            [&form](std::string piece) {
                                return form
                                    .Apply(piece, LackingRule::kReference, ReferenceRule::kTakeBack)
                                    .text;
                            },
                            text);
                        fast::UseVectorPath(true);
                    });
                }
            }
            // Prepared once for a folder: its cost alone.
            benchmark::RegisterBenchmark(("WholePage/" + pair_name + "/Prepare").c_str(),
                                         [=](benchmark::State& state) {
                                             for (auto _ : state) {
                                                 CodePagePass prepared(from, to);
                                                 benchmark::DoNotOptimize(&prepared);
                                             }
                                         });
        }
    }
}

// The floors, in the same harness: handing the piece back untouched, and one memchr over it
// for a byte it does not hold.
std::string Untouched(std::string piece) {
    return piece;
}

std::string MemchrOnly(std::string piece) {
    benchmark::DoNotOptimize(std::memchr(piece.data(), '\x01', piece.size()));
    return piece;
}

void RegisterBaselines() {
    const std::string piece = PieceIn(table_names::kWindows1250);
    for (const auto& [name, floor] :
         {std::pair<const char*, std::string (*)(std::string)>{"Baseline/harness", &Untouched},
          std::pair<const char*, std::string (*)(std::string)>{"Baseline/memchr", &MemchrOnly}}) {
        benchmark::RegisterBenchmark(
            name, [=](benchmark::State& state) { RunConvert(state, Convert(floor), piece); });
    }
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
    velmora::RegisterBaselines();
    velmora::RegisterLetters();
    velmora::RegisterSearch();
    velmora::RegisterStripTags();
    velmora::RegisterWholePage();
    velmora::RegisterPagePairs();
    velmora::RegisterDetect();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
