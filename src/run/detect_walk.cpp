#include "run/detect_walk.h"

#include "base/platform_error.h"
#include "fs/chunked_file.h"
#include "fs/file_read.h"
#include "fs/folder_ref.h"
#include "fs/path.h"
#include "run/listing.h"
#include "run/table_check.h"

namespace velmora {
namespace {

void DetectFolder(const std::string& folder, const DetectWalkOptions& options,
                  const TableDetector& detector,
                  const std::function<void(const DetectedFile&)>& report) {
    if (options.include_subfolders) {
        std::vector<std::string> subfolders;
        try {
            subfolders = ListFolderSubfolders(folder);
        } catch (const PlatformError& error) {
            report({folder, {}, error.description(), {}});
        }
        for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it)
            DetectFolder(*it, options, detector, report);
    }
    FolderRef held;
    std::vector<std::string> names;
    try {
        held = FolderRef::Open(folder);
        names = options.names.empty() ? ListFolderFiles(folder, options.mask) : options.names;
    } catch (const PlatformError& error) {
        report({folder, {}, error.description(), {}});
        return;
    }
    for (const std::string& name : names) {
        DetectedFile file{JoinPath(folder, name), {}, {}, {}};
        try {
            const std::string text = ReadFileTextIn(held, name, 0, nullptr);
            if (options.own_job) {
                file.own = detector.ChooseOwnTable(text, *options.own_job);
                file.detection = file.own->detection;
            } else {
                file.detection = detector.Detect(text);
            }
        } catch (const PlatformError& error) {
            file.error = error.description();
        }
        report(file);
    }
}

}  // namespace

void DetectFiles(const DetectWalkOptions& options,
                 const std::vector<DetectionCandidate>& candidates,
                 const std::function<void(const DetectedFile&)>& report) {
    // The readings of the candidates are made once, for every file.
    const TableDetector detector(candidates);
    DetectFolder(options.start_folder, options, detector, report);
}

Detection DetectFileStart(const std::string& folder, const std::string& name,
                          const TableDetector& detector) {
    const FolderRef held = FolderRef::Open(folder);
    ChunkedRead read(held, name);
    std::string start(kLastLook, '\0');
    start.resize(read.ReadMore(start.data(), start.size()));
    // Not inside a UTF-8 sequence, where the look was cut short.
    if (start.size() == kLastLook) {
        std::size_t cut = start.size();
        while (cut > 0 && (static_cast<unsigned char>(start[cut - 1]) & 0xC0u) == 0x80u)
            --cut;
        if (cut > 0 && static_cast<unsigned char>(start[cut - 1]) >= 0xC0u)
            start.resize(cut - 1);
    }
    return detector.Detect(start);
}

}  // namespace velmora
