/*
 * Derives a run's tuning from the machine: the processor count sets the threads, the open-file
 * limit the rest.
 */
#include "run/run_tuning.h"

#include <algorithm>

#include "fs/open_files.h"
#include "fs/processors.h"

namespace velmora {

int DefaultPrepareThreads(int processors) {
    // One processor gives 0 threads, four give 3, six give 4; a count of 0 also gives 0, not -1.
    return std::clamp(processors - 1, 0, kMostDefaultPrepareThreads);
}

std::size_t FilesAheadFor(std::size_t open_file_limit) {
    return open_file_limit >= kOpenFilesWanted ? 128 : 64;
}

RunTuning RunTuning::ForThisMachine() {
    RunTuning tuning;
    tuning.prepare_threads = DefaultPrepareThreads(UsableProcessors());
    const std::size_t open_file_limit = RaiseOpenFileLimit(kOpenFilesWanted);
    tuning.files_ahead = FilesAheadFor(open_file_limit);
    tuning.rename_on_thread = open_file_limit >= kOpenFilesWanted;
    return tuning;
}

}  // namespace velmora
