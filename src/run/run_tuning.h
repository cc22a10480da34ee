// How a run is built: the threads that prepare files ahead and how far they go, the thread of
// the renames, the files that are streamed; fixed when the run's controller is made. The product
// takes what suits the machine (ForThisMachine) and has no other switch; tests build other
// values, so that what they watch follows from the run alone. What a run does, shows and writes
// is the same whatever the tuning.
#pragma once

#include <cstddef>

namespace velmora {

// Files larger than this are converted as a stream, read this much at a time; a file up to it is
// read whole, as one stretch of the stream would be. It is also the largest file prepared ahead,
// so that a file is either prepared ahead or streamed. A stretch of 1 MiB stays in the
// processor's caches between its read, its conversion and its write, and the system keeps its
// pages ready from one stretch to the next; stretches of 4 MiB and more took longer, and far
// less evenly.
inline constexpr std::size_t kStreamChunkBytes = std::size_t{1} << 20;

// The threads a run prepares files ahead with when it is not told: one for each processor beside
// the run's own, at most kMostDefaultPrepareThreads; none on a single processor, where they
// would only take turns with the run. More threads than that contend for the folder that every
// prepared file is made in and the run renames into, and the run gets slower again.
inline constexpr int kMostDefaultPrepareThreads = 4;
int DefaultPrepareThreads(int processors);

// The files a run prepares ahead at most, from the descriptors it may hold open: each prepared
// file holds the file it read, beside the files of the batches waiting for their renames and
// the replaced files waiting to be closed, so 128 where the limit is kOpenFilesWanted or more,
// and 64 below it (where 1,024 is the usual limit). 128 keep the
// threads ahead of the run's turns where 64 let the turns catch up with them at a third of the
// files (over the 20,000 pages of the benchmark, on ext4 without discard: 1.65 against 1.85 s).
inline constexpr std::size_t kOpenFilesWanted = 4096;
std::size_t FilesAheadFor(std::size_t open_file_limit);

struct RunTuning {
    // Threads that prepare the small files of a folder ahead of their turn (0: none).
    int prepare_threads = 0;
    std::size_t files_ahead = 64;  // prepared ahead at most
    // With threads to prepare files ahead, each synced batch is renamed on a thread of its own
    // too, while the walk makes the next batch and the batch after it is synced: a third batch
    // of files is then held open, so only where a run may hold enough descriptors.
    bool rename_on_thread = false;
    // Each turn waits until the threads have prepared what they may ahead of it
    // (FilePreparer::Limits::in_step): for tests that count the files prepared.
    bool prepare_in_step = false;
    // Files larger than stream_above bytes are converted as a stream read stream_chunk bytes at
    // a time; tests set both lower, or stream_above above the largest file to read all whole.
    std::size_t stream_above = kStreamChunkBytes;
    std::size_t stream_chunk = kStreamChunkBytes;

    // The product's tuning: DefaultPrepareThreads of the usable processors, and the files ahead
    // and the renames' thread that the descriptors allow, once the limit on them is raised
    // towards kOpenFilesWanted.
    static RunTuning ForThisMachine();
};

// What a run counted of its own work, over the controller's life: files whose prepared rewrite
// was put in place, and prepared rewrites dropped at the turn (the file or the options had
// changed). Nothing the user sees depends on them; tests read them.
struct RunStats {
    long long prepared_used = 0;
    long long prepared_dropped = 0;
};

}  // namespace velmora
