#include "run/ahead/file_preparer.h"

#include <algorithm>
#include <deque>
#include <string_view>
#include <thread>
#include <utility>

#include "base/platform_error.h"
#include "fs/attributes.h"
#include "text/pieces.h"

namespace velmora {
namespace {

// The rounds a turn waits awake for a file a thread is preparing. A round gives the processor
// away once and takes the lock again, under a microsecond (0.7 us on the machine this was
// measured on), so a turn stays awake for some 150 us at most: about what a small page takes
// from read to temporary file, so the usual remainder is waited for awake, a longer one asleep.
constexpr int kSpins = 200;

// The files the turns take before the threads that wait for room ahead are woken: a quarter of
// the 64 files ahead, so that the rest keep the turns busy while the threads come back.
constexpr std::size_t kRefill = 16;

// The new bytes of a text converted piece by piece, as the turn converts it.
std::string ConvertedPieces(const std::string& text, const PieceRecipe& recipe,
                            LevelProgram& program) {
    std::string work = text;
    const std::optional<std::vector<PieceSpan>> spans = SplitPieceSpans(work, [] { return false; });
    std::vector<std::string_view> pieces;
    std::deque<std::string> own_bytes;
    for (const PieceSpan& span : *spans)
        pieces.push_back(ConvertPieceAt(work, span, recipe, program, own_bytes));
    const std::vector<std::string_view> stretches = PieceStretches(pieces, work);
    std::size_t length = 0;
    for (const std::string_view stretch : stretches)
        length += stretch.size();
    std::string bytes;
    bytes.reserve(length);
    for (const std::string_view stretch : stretches)
        bytes.append(stretch);
    return bytes;
}

}  // namespace

FilePreparer::FilePreparer(PrepareThreads& threads, const FolderRef& folder,
                           std::vector<std::string> names, LevelProgram& program,
                           const PieceRecipe& recipe, const Limits& limits,
                           const TableDetector* detector, TableCheckJob check_job,
                           OwnTableAhead own)
    : folder_(folder),
      names_(std::move(names)),
      program_(program),
      limits_(limits),
      detector_(detector),
      check_job_(std::move(check_job)),
      own_(own),
      slots_(names_.size()),
      recipe_(recipe),
      followed_(recipe),
      threads_(threads) {
    threads_.Lend([this] { Work(); });
}

FilePreparer::~FilePreparer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
    }
    work_.notify_all();
    threads_.Recall();
}

void FilePreparer::SetRecipe(const PieceRecipe& recipe) {
    std::lock_guard<std::mutex> lock(mutex_);
    recipe_ = recipe;
}

bool FilePreparer::MayClaim() const {
    return (!limits_.in_step || stepping_) && next_ < slots_.size() &&
           next_ < turn_ + limits_.files_ahead && bytes_ < limits_.bytes_ahead;
}

bool FilePreparer::AnyWorking() const {
    return std::any_of(slots_.begin(), slots_.end(),
                       [](const Slot& slot) { return slot.state == State::kWorking; });
}

void FilePreparer::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (!ended_ && !MayClaim()) {
            ++sleeping_;
            work_.wait(lock, [this] { return ended_ || MayClaim(); });
            --sleeping_;
        }
        if (ended_)
            return;
        const std::size_t index = next_++;
        if (slots_[index].state != State::kWaiting) {
            if (limits_.in_step)
                done_.notify_all();  // one less to claim, for the turn that waits
            continue;                // its turn came first
        }
        slots_[index].state = State::kWorking;
        const PieceRecipe recipe = recipe_;
        lock.unlock();
        std::size_t held = 0;
        std::optional<PreparedFile> file = Prepare(index, recipe, held);
        lock.lock();
        Slot& slot = slots_[index];
        if (file && !ended_ && index >= turn_) {
            slot.file = std::move(file);
            slot.bytes = held;
            bytes_ += held;
            slot.state = State::kReady;
        } else {
            if (file) {
                // No longer wanted: closed before the slot says so, so that whoever waits for
                // it finds its space free.
                lock.unlock();
                file.reset();
                lock.lock();
            }
            slot.state = State::kNone;
        }
        done_.notify_all();
    }
}

std::optional<PreparedFile> FilePreparer::Prepare(std::size_t index, const PieceRecipe& recipe,
                                                  std::size_t& held) {
    const std::string& name = names_[index];
    // Only what the turn would rewrite without a question: an ordinary small file with the
    // owner's write permission.
    const std::optional<unsigned long long> size = WritableFileSize(folder_, name);
    if (!size || *size > limits_.largest_file)
        return std::nullopt;
    PreparedFile file;
    try {
        file.text = ReadFileTextIn(folder_, name, 0, &file.identity, &file.read_file);
    } catch (...) {
        return std::nullopt;  // the turn reads it again and meets what stood in the way
    }
    // A file with other names is written in place at its turn, which a read lock of this run
    // held meanwhile on another of its names would stand in the way of.
    if (file.text.size() > limits_.largest_file || file.identity.links > 1)
        return std::nullopt;
    if (detector_ != nullptr) {
        try {
            file.table_check =
                AheadTableCheck{check_job_, LettersElsewhere(*detector_, check_job_, file.text)};
        } catch (...) {
            return std::nullopt;  // the turn checks it itself
        }
        if (file.table_check->elsewhere) {
            // Its turn leaves it as it was.
            held = file.text.size();
            return file;
        }
    }
    LevelProgram* program = &program_;
    if (own_.programs != nullptr) {
        try {
            file.own_choice = own_.detector->ChooseOwnTable(file.text, own_.programs->job());
            program = own_.programs->For(*file.own_choice);
        } catch (...) {
            return std::nullopt;  // the turn chooses itself
        }
        if (program == nullptr) {
            // Its turn leaves it as it was.
            held = file.text.size();
            return file;
        }
    }
    try {
        if (program->converts_pages()) {
            WholePageResult page = ConvertWholeFile(file.text, name, recipe, *program, nullptr);
            if (!page.converted())
                return std::nullopt;  // its turn leaves it as it was, with its message
            file.bytes = std::move(page.text);
        } else {
            file.bytes = ConvertedPieces(file.text, recipe, *program);
        }
    } catch (...) {
        return std::nullopt;  // a conversion that fails fails again at the turn, in its place
    }
    // Bytes that stay as they are need no temporary file: the turn leaves the file alone.
    if (file.bytes == file.text) {
        held = file.text.size() + file.bytes.size();
        return file;
    }
    if (!PrepareRewrite(file, name))
        return std::nullopt;
    held = file.text.size() + file.bytes.size();
    return file;
}

// The file's temporary file with its new bytes; false where none is made. A file that another
// run holds is left to its turn, which meets the reason and says it; any other failure (no space,
// no access to the folder) ends the preparing, and the turns meet the cause themselves.
bool FilePreparer::PrepareRewrite(PreparedFile& file, const std::string& name) {
    try {
        file.rewrite = PrepareRewriteIn(folder_, name, {file.bytes}, file.identity,
                                        file.read_file.get(), RewriteContext(), true);
        return true;
    } catch (const PlatformError& error) {
        if (error.number() == kErrFileKept)
            return false;
    } catch (...) {
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    return false;
}

std::optional<PreparedFile> FilePreparer::Take(std::size_t index) {
    std::vector<PreparedFile> dropped;
    std::optional<PreparedFile> file;
    bool wake = false;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (std::size_t i = turn_; i < index && i < slots_.size(); ++i) {
            Slot& skipped = slots_[i];
            if (skipped.state == State::kReady) {
                dropped.push_back(std::move(*skipped.file));
                skipped.file.reset();
                bytes_ -= skipped.bytes;
            }
            if (skipped.state != State::kWorking)
                skipped.state = State::kTaken;
        }
        turn_ = std::max(turn_, index);
        if (limits_.in_step && threads_.count() > 0) {
            stepping_ = true;
            work_.notify_all();
            done_.wait(lock, [this] { return ended_ || (!MayClaim() && !AnyWorking()); });
            stepping_ = false;
        }
        next_ = std::max(next_, std::min(index + 1, slots_.size()));
        if (index < slots_.size()) {
            Slot& slot = slots_[index];
            // A file being prepared is usually a few microseconds from ready: a short wait
            // awake costs less than going to sleep and being woken.
            for (int spin = 0; spin < kSpins && slot.state == State::kWorking; ++spin) {
                lock.unlock();
                std::this_thread::yield();
                lock.lock();
            }
            done_.wait(lock, [&slot] { return slot.state != State::kWorking; });
            if (slot.state == State::kReady) {
                file = std::move(slot.file);
                slot.file.reset();
                bytes_ -= slot.bytes;
            }
            slot.state = State::kTaken;
            turn_ = index + 1;
        }
        // Threads asleep for want of room are woken once a good part of the room ahead is free
        // again, or when nothing is left ahead: each wakes on a core that may have to be woken
        // itself, which costs the turn far more than handing over one file, so they come back
        // to prepare a run of files rather than one file each turn.
        wake = sleeping_ > 0 && MayClaim() &&
               (next_ <= turn_ ||
                next_ + std::min(kRefill, limits_.files_ahead / 4) <= turn_ + limits_.files_ahead);
    }
    if (wake)
        work_.notify_all();
    return file;  // the dropped files close on the way out, with the lock free
}

bool FilePreparer::DropAll() {
    std::vector<PreparedFile> dropped;
    bool was_preparing = false;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ended_ = true;
        for (const Slot& slot : slots_)
            was_preparing = was_preparing || slot.state == State::kWorking;
        done_.wait(lock, [this] { return !AnyWorking(); });
        for (Slot& slot : slots_) {
            if (slot.state == State::kReady) {
                dropped.push_back(std::move(*slot.file));
                slot.file.reset();
                slot.state = State::kNone;
            }
        }
        bytes_ = 0;
    }
    work_.notify_all();
    return was_preparing || !dropped.empty();
}

}  // namespace velmora
