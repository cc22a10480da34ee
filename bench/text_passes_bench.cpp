// The core passes on 16000-character pieces, fast and plain side by side: the letters of every
// built-in old/new pair with the start-up search text, the search text alone, tag stripping,
// and memchr over the same piece as the floor. Bytes per second are of the input piece.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "corpus_text.h"
#include "tables/code_table.h"
#include "text/conversion_plan.h"
#include "text/convert_text.h"
#include "text/strip_tags.h"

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

using Convert = std::string (*)(std::string, const CodeTable&, const CodeTable&,
                                const ConversionPlan&);

void RunConvert(benchmark::State& state, Convert convert, const std::string& piece,
                const CodeTable& from, const CodeTable& to, const ConversionPlan& plan) {
    std::vector<std::string> batch(kBatch);
    std::size_t out_bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (std::string& p : batch)
            p = piece;
        state.ResumeTiming();
        for (std::string& p : batch) {
            p = convert(std::move(p), from, to, plan);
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
            for (const auto& [form, convert] :
                 {std::pair<const char*, Convert>{"fast", &ConvertText},
                  std::pair<const char*, Convert>{"plain", &ConvertTextPlain}}) {
                benchmark::RegisterBenchmark(
                    ("Letters/" + old_name + " => " + new_name + "/" + form).c_str(),
                    [=](benchmark::State& state) {
                        RunConvert(state, convert, piece, from, to, plan);
                    });
            }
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
            for (const auto& [form, convert] :
                 {std::pair<const char*, Convert>{"fast", &ConvertText},
                  std::pair<const char*, Convert>{"plain", &ConvertTextPlain}}) {
                const std::string name = std::string("SearchOnly/") +
                                         (case_sensitive ? "exact" : "any case") +
                                         (present ? ", found" : ", absent") + "/" + form;
                const std::string& piece = present ? found : absent;
                benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
                    RunConvert(state, convert, piece, from, to, plan);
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

// The floors, in the same harness: handing the piece back untouched, and one memchr over it
// for a byte it does not hold.
std::string Untouched(std::string piece, const CodeTable&, const CodeTable&,
                      const ConversionPlan&) {
    return piece;
}

std::string MemchrOnly(std::string piece, const CodeTable&, const CodeTable&,
                       const ConversionPlan&) {
    benchmark::DoNotOptimize(std::memchr(piece.data(), '\x01', piece.size()));
    return piece;
}

void RegisterBaselines() {
    const std::string piece = PieceIn(table_names::kWindows1250);
    const CodeTable none;
    for (const auto& [name, convert] :
         {std::pair<const char*, Convert>{"Baseline/harness", &Untouched},
          std::pair<const char*, Convert>{"Baseline/memchr", &MemchrOnly}}) {
        benchmark::RegisterBenchmark(name, [=](benchmark::State& state) {
            RunConvert(state, convert, piece, none, none, ConversionPlan{});
        });
    }
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
    velmora::RegisterBaselines();
    velmora::RegisterLetters();
    velmora::RegisterSearch();
    velmora::RegisterStripTags();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
