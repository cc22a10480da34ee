// Preparing the files of a level ahead of the walk: while the walk deals with one file, a few
// worker threads read the next ones, and cut and convert them with the level's tables. The walk
// then takes each prepared file in its turn and does everything the run shows, decides and
// writes (pauses, counters, the stop, the rewrite, the log row) itself, in order; a file that
// was not prepared, or whose options changed, it does as always. A worker only reads: it never
// writes to the disk, so nothing it does can be left behind.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "tables/code_table.h"
#include "text/conversion_plan.h"
#include "text/file_text.h"
#include "text/folder_ref.h"

namespace velmora {

// What every file of a level gets from the options at the level's start, and its tables.
struct LevelWork {
    bool convert = false;  // convert letters or search and replace
    bool strip_tags = false;
    ConversionPlan plan;
    CodeTable from;
    CodeTable to;
};

// One file read, cut and converted by a worker.
struct PreparedFile {
    std::string text;  // as it was read
    FileIdentity identity;
    UniqueFd read_file;
    std::vector<std::string> pieces;  // converted with the level's options
    int pause_checks = 0;             // how often cutting the text called the pause check
};

class ReadAhead {
  public:
    // Prepares names (the level's files, in the order the walk takes them) in folder. folder
    // must outlive the object.
    ReadAhead(const FolderRef& folder, std::vector<std::string> names,
              std::shared_ptr<const LevelWork> work);
    // Stops the workers' work on the level and waits for the files they are on.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The file at index, once its worker is done; empty when it was not prepared (a worker
    // declined it, or none had started on it yet). Indices are taken in increasing order.
    std::unique_ptr<PreparedFile> Take(std::size_t index);

    // Whether workers can run at all here.
    static bool Available();

  private:
    struct Shared;
    void Submit(std::size_t index);

    std::shared_ptr<Shared> shared_;
    std::size_t next_submit_ = 0;
};

}  // namespace velmora
