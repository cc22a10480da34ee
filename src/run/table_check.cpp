#include "run/table_check.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "tables/code_table.h"

namespace velmora {
namespace {

// The check looks at this much of a file first, then four times as much, and so on up to
// kLastLook.
constexpr std::size_t kFirstLook = 2048;

// A detection that finds the letters surely in the table (alone or with others that give the
// same bytes).
bool SurelyIn(const Detection& detection, const std::string& table_name) {
    return (detection.kind == DetectedKind::kTable || detection.kind == DetectedKind::kUtf8) &&
           detection.confidence >= kConfidentPercent && detection.letters > 0 &&
           std::find(detection.tables.begin(), detection.tables.end(), table_name) !=
               detection.tables.end();
}

// The new table of a job: a built-in one, or one of the table file's among the candidates.
const CodeTable* NewTable(const TableDetector& detector, const std::string& name) {
    if (const CodeTable* table = FindCodeTable(name, {}))
        return table;
    for (const DetectionCandidate& candidate : detector.candidates()) {
        if (candidate.name == name)
            return candidate.table;
    }
    return nullptr;
}

}  // namespace

std::string_view Utf8Prefix(std::string_view text, std::size_t size) {
    std::size_t cut = std::min(size, text.size());
    while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0u) == 0x80u)
        --cut;
    return text.substr(0, cut);
}

std::optional<TableCheckFinding> LettersElsewhere(const TableDetector& detector,
                                                  const TableCheckJob& job, std::string_view text) {
    const std::vector<DetectionCandidate>& candidates = detector.candidates();
    if (std::none_of(
            candidates.begin(), candidates.end(),
            [&](const DetectionCandidate& candidate) { return candidate.name == job.old_table; }))
        return std::nullopt;
    const CodeTable* new_table = NewTable(detector, job.new_table);
    if (new_table == nullptr)
        return std::nullopt;
    // A look at the start settles most files: letters surely in the old table there, and the
    // file is converted, as it would be when the rest of it read otherwise (mixed). Ruling the
    // conversion out takes the whole file, or its first kLastLook bytes: far more than a sure
    // answer needs, and a bound on the time a large file takes.
    const auto prefix = [&text](std::size_t size) { return Utf8Prefix(text, size); };
    for (std::size_t look = kFirstLook; look < text.size() && look < kLastLook; look *= 4) {
        if (SurelyIn(detector.Detect(prefix(look)), job.old_table))
            return std::nullopt;
    }
    const std::string_view look = prefix(kLastLook);
    ConversionCheck check = detector.CheckConversion(
        look, ConversionJob{job.old_table, new_table, job.whole_page, look.size() == text.size()});
    if (check.verdict == ConversionVerdict::kHarmless)
        return std::nullopt;
    return TableCheckFinding{check.verdict, std::move(check.detection)};
}

}  // namespace velmora
