// Small files of a level read, converted and written to hidden temporary files ahead of their
// turn, by a few threads, so that at its turn a file needs little more than its rename.
//
// The preparation is a guess made with the options of the moment: at the file's turn the run
// does all its work as always (its questions, pauses, counters, the options read piece by
// piece) and takes the prepared file only when it still has the identity it was read with and
// holds exactly the bytes the run has just made; otherwise the prepared file is dropped and the
// file is read and rewritten the usual way. A dropped prepared file leaves nothing behind.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "fs/folder_ref.h"
#include "fs/rewrite.h"
#include "run/ahead/prepare_threads.h"
#include "run/own_table.h"
#include "run/piece_conversion.h"
#include "run/table_check.h"

namespace velmora {

// A file as it was read, and its rewrite made ahead.
struct PreparedFile {
    std::string text;  // the bytes read
    FileIdentity identity;
    UniqueFd read_file;       // the file read, held open
    PreparedRewrite rewrite;  // the temporary file with the new bytes
    std::string bytes;        // the new bytes
    // The table check made ahead, when the preparer was asked for it. A file it leaves as it
    // was is neither converted nor written ahead.
    std::optional<AheadTableCheck> table_check;
    // In a level that takes each file's own table: the table chosen ahead, as the turn would
    // choose it. A file it leaves as it was is neither converted nor written ahead.
    std::optional<OwnTableChoice> own_choice;
};

// A level that takes each file's own table: its programs and the detector that chooses, both
// outliving the preparer.
struct OwnTableAhead {
    OwnTablePrograms* programs = nullptr;
    const TableDetector* detector = nullptr;
};

class FilePreparer {
  public:
    struct Limits {
        // Prepared or being prepared, at most: far more than a few threads get ahead of the
        // turns, while each prepared file holds the file it read open. A run takes
        // FilesAheadFor its limit on descriptors.
        std::size_t files_ahead = 64;
        // Of text and new bytes held, about: a few megabytes take a run's threads far ahead
        // of a folder of small pages and keep the memory of a run small.
        std::size_t bytes_ahead = 8u << 20;
        // Larger files wait for their turn: with its text and its new bytes, each would hold a
        // quarter of bytes_ahead or more, leaving little room for the small pages.
        std::size_t largest_file = 1u << 20;
        // The threads claim files only while a turn waits, and each turn first waits until they
        // have prepared every file they may take ahead of it, its own included: which files are
        // prepared, and with which options, then follows from the run alone and not from how
        // the threads happen to be scheduled. For tests that count the files used and dropped;
        // a real run never waits for the threads.
        bool in_step = false;
    };

    // Prepares the files of names (in the folder) in their order, with recipe and the level's
    // program, on the threads lent, until it ends. With a detector (which outlives the
    // preparer), each file is first checked for check_job as its turn's table check would
    // check it. With own, each file's table is chosen first and the file converted with its
    // program rather than the level's.
    FilePreparer(PrepareThreads& threads, const FolderRef& folder, std::vector<std::string> names,
                 LevelProgram& program, const PieceRecipe& recipe, const Limits& limits,
                 const TableDetector* detector = nullptr, TableCheckJob check_job = {},
                 OwnTableAhead own = {});
    ~FilePreparer();
    FilePreparer(const FilePreparer&) = delete;
    FilePreparer& operator=(const FilePreparer&) = delete;

    // Files prepared from now on follow this recipe.
    void SetRecipe(const PieceRecipe& recipe);
    // The recipe a turn read for a piece: SetRecipe where it differs from the last one the
    // preparer was given. From the thread of the turns only.
    void Follow(const PieceRecipe& recipe) {
        if (recipe != followed_) {
            followed_ = recipe;
            SetRecipe(recipe);
        }
    }

    // The file names[index] as prepared, or nothing (not prepared, or its preparation failed);
    // waits while a thread is at it. Files before index are no longer wanted and are dropped.
    // Indexes are taken in rising order.
    std::optional<PreparedFile> Take(std::size_t index);

    // Drops every prepared file and prepares no more. True when something was dropped.
    bool DropAll();

  private:
    enum class State { kWaiting, kWorking, kReady, kNone, kTaken };
    struct Slot {
        State state = State::kWaiting;
        std::size_t bytes = 0;
        std::optional<PreparedFile> file;
    };

    void Work();
    std::optional<PreparedFile> Prepare(std::size_t index, const PieceRecipe& recipe,
                                        std::size_t& bytes);
    bool PrepareRewrite(PreparedFile& file, const std::string& name);
    bool MayClaim() const;
    bool AnyWorking() const;

    const FolderRef& folder_;
    const std::vector<std::string> names_;
    LevelProgram& program_;
    const Limits limits_;
    const TableDetector* const detector_;  // with check_job_: the check made ahead
    const TableCheckJob check_job_;
    const OwnTableAhead own_;

    std::mutex mutex_;
    std::condition_variable work_;  // a slot may be claimed, or the preparer ends
    std::condition_variable done_;  // a slot's preparation ended
    std::vector<Slot> slots_;
    PieceRecipe recipe_;
    PieceRecipe followed_;   // the last recipe a turn gave, on the turns' thread
    std::size_t next_ = 0;   // the next slot to claim
    std::size_t turn_ = 0;   // the first slot still wanted
    std::size_t bytes_ = 0;  // held in prepared slots and those being prepared
    bool ended_ = false;     // no more claims
    bool stepping_ = false;  // in step: a turn waits, and the threads may claim
    int sleeping_ = 0;       // threads waiting for a slot they may claim
    PrepareThreads& threads_;
};

}  // namespace velmora
