#include "cli/detect_report.h"

#include "base/shown_path.h"
#include "tables/codepage.h"

namespace velmora::cli {
namespace {

// "1 slovo", "2 slova", "5 slova", "21 slovo", "11 slova".
std::string LetterCount(long long count) {
    const bool one = count % 10 == 1 && count % 100 != 11;
    return std::to_string(count) + (one ? " slovo" : " slova");
}

// Table names (8-bit, as the selector shows them) joined by " ili ".
std::string Alternatives(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty())
            text += " ili ";
        text += Cp1250ToUtf8(name);
    }
    return text;
}

std::string Sureness(const Detection& detection, bool same_bytes) {
    return std::string(" (") + (same_bytes ? "isti bajtovi, " : "") +
           std::to_string(detection.confidence) + " %, " + LetterCount(detection.letters) + ")";
}

}  // namespace

std::string DetectionText(const Detection& detection) {
    switch (detection.kind) {
        case DetectedKind::kNoLetters:
            return "bez slova";
        case DetectedKind::kTable:
            return Alternatives(detection.tables) +
                   Sureness(detection, detection.tables.size() > 1);
        case DetectedKind::kUtf8: {
            std::string text = "UTF-8";
            if (!detection.tables.empty())
                text += " ili " + Alternatives(detection.tables);
            return text + Sureness(detection, !detection.tables.empty());
        }
        case DetectedKind::kMixed:
            return "mješovito: " + Alternatives(detection.tables) + " i " +
                   Alternatives(detection.mixed_with);
    }
    return {};
}

std::string DetectionLine(const DetectedFile& file) {
    return ShownPath(file.path) + ": " + DetectionText(file.detection) + "\n";
}

}  // namespace velmora::cli
