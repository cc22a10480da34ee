#include "run/table_check.h"

#include <algorithm>
#include <cstddef>
#include <vector>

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

}  // namespace

std::optional<Detection> LettersElsewhere(const TableDetector& detector,
                                          const std::string& old_table, std::string_view text) {
    const std::vector<DetectionCandidate>& candidates = detector.candidates();
    if (std::none_of(
            candidates.begin(), candidates.end(),
            [&](const DetectionCandidate& candidate) { return candidate.name == old_table; }))
        return std::nullopt;
    // A look at the start settles most files: letters surely in the old table there, and the
    // file is converted, as it would be when the rest of it read otherwise (mixed). Ruling the
    // old table out takes the whole file, or its first kLastLook bytes: far more than a sure
    // answer needs, and a bound on the time a large file takes.
    const auto prefix = [&text](std::size_t size) {
        std::size_t cut = std::min(size, text.size());
        while (cut > 0 && cut < text.size() &&
               (static_cast<unsigned char>(text[cut]) & 0xC0u) == 0x80u)
            --cut;  // not inside a UTF-8 sequence
        return text.substr(0, cut);
    };
    Detection detection;
    for (std::size_t look = kFirstLook;; look *= 4) {
        if (look >= text.size() || look >= kLastLook) {
            detection = detector.Detect(prefix(kLastLook));
            break;
        }
        if (SurelyIn(detector.Detect(prefix(look)), old_table))
            return std::nullopt;
    }
    if (!ConfidentlyNotIn(detection, old_table))
        return std::nullopt;
    return detection;
}

}  // namespace velmora
