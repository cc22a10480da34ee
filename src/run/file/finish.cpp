/*
 * Takes a file through the judgement before its conversion and the end after it. NotInOldTable or
 * OwnTable decides whether the file is converted at all; Settled ends the turn in a check run or
 * where the bytes stay the same; other new bytes are written, by Enqueue through the committer's
 * batch or by WriteInPlace at once. A file in the batch gets its row later than its turn, so
 * Waiting copies what is needed by then.
 */
#include "run/file/finish.h"

#include <algorithm>

#include "fs/in_place.h"
#include "run/own_table.h"
#include "run/table_check.h"
#include "run/walker_texts.h"
#include "text/declarations.h"

namespace velmora {

bool Finish::NotInOldTable(std::string_view text, const PreparedFile* prepared) {
    const RunOptions& options = parts_.options.last();
    const TableDetector* detector = parts_.plan.TableCheck(options);
    if (detector == nullptr)
        return false;
    const TableCheckJob job = parts_.plan.CheckJob(options);
    std::optional<TableCheckFinding> elsewhere;
    // A judgement made ahead counts only if it was made for the same job; where the job has
    // changed since, the text is judged again here.
    if (prepared != nullptr && prepared->table_check && prepared->table_check->job == job)
        elsewhere = prepared->table_check->elsewhere;
    else
        elsewhere = LettersElsewhere(*detector, job, text);
    if (!elsewhere)
        return false;
    parts_.report.Row(
        elsewhere->verdict == ConversionVerdict::kAlreadyUtf8
            ? run_texts::AlreadyUtf8Row(path_, elsewhere->detection)
            : run_texts::NotInOldTableRow(path_, job.old_table, elsewhere->detection));
    parts_.counters.CountNotInOldTable();
    // FileTurns::Run counted the file at the start of its turn, so a file left out is taken back.
    parts_.counters.UncountFile();
    return true;
}

LevelProgram* Finish::OwnTable(std::string_view text, const PreparedFile* prepared) {
    LevelPlan& plan = parts_.plan;
    return UseOwnTable(prepared != nullptr && prepared->own_choice
                           ? *prepared->own_choice
                           : plan.Detector().ChooseOwnTable(text, plan.own_programs().job()));
}

LevelProgram* Finish::UseOwnTable(const OwnTableChoice& choice) {
    std::string refusal;
    LevelProgram* program = parts_.plan.own_programs().For(choice, &refusal);
    OwnTablePlan& own_plan = parts_.counters.own_plan();
    own_plan.Add(choice);
    // Without a program the file is left as it is. An empty refusal means the choice itself leaves
    // it, and its entry in the plan stays; with a refusal text the entry just added is taken back.
    if (program == nullptr) {
        if (!refusal.empty())
            own_plan.Unadd(choice);
        parts_.report.Row(refusal.empty()
                              ? run_texts::OwnLeftRow(path_, choice)
                              : run_texts::OwnRefusedRow(path_, choice, refusal));
        parts_.counters.CountOwnLeft();
        parts_.counters.UncountFile();
        return nullptr;
    }
    // Must come before the file's rows are made: FileNote and CheckRowOf read the choice from the
    // plan.
    parts_.plan.TakeOwn(choice, *program);
    return program;
}

std::string Finish::FalseUtf8RowOf(std::string_view old_text,
                                   const std::vector<std::string_view>& stretches) {
    const RunOptions& options = parts_.options.last();
    // A row can come only where letters are converted to UTF-8 with the table check on, and where
    // the old text has a byte of 0x80 or more; a pure ASCII file gives none.
    if (!parts_.settings.table_check || !options.convert_letters ||
        options.new_table_name != table_names::kUnicodeUtf8 ||
        std::none_of(old_text.begin(), old_text.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return {};
    // The stretches are joined, so that a claim or a UTF-8 sequence split between two of them is
    // seen whole.
    std::string bytes;
    for (const std::string_view stretch : stretches)
        bytes.append(stretch);
    if (!ClaimsUtf8Falsely(bytes))
        return {};
    parts_.counters.CountFalseUtf8();
    return run_texts::FalseUtf8Row(path_);
}

std::string Finish::CheckRowOf(const ConvertedFile& bytes) const {
    if (parts_.plan.takes_own_table())
        return run_texts::OwnCheckRow(path_, bytes.length, bytes.changes.letters,
                                      bytes.changes.texts, bytes.unchanged,
                                      parts_.plan.own_choice());
    return run_texts::CheckRow(path_, bytes.length, bytes.changes.letters, bytes.changes.texts,
                               bytes.unchanged);
}

std::string Finish::FileNote() const {
    return parts_.plan.takes_own_table() ? run_texts::OwnFileNote(parts_.plan.own_choice()) : "";
}

// True means that nothing is left to write; false, that the caller still has to write the new
// bytes. A check run gets true whether the bytes would change or not.
bool Finish::Settled(const ConvertedFile& bytes, PreparedFile* prepared) {
    if (parts_.settings.dry_run) {
        parts_.report.Row(CheckRowOf(bytes));
        if (!bytes.next_row.empty())
            parts_.report.Row(bytes.next_row);
        // A file whose bytes would stay as they are gets no misread row: the run would change
        // nothing in it, not its declaration either, so nothing in it would read otherwise than
        // before (a page already in the new table, say).
        const RunOptions& options = parts_.options.last();
        if (bytes.misread.count != 0 && !bytes.unchanged && options.convert_letters) {
            parts_.report.Row(run_texts::MisreadRow(path_, options.new_table_name, bytes.misread));
            parts_.counters.CountMisread();
        }
        return true;
    }
    if (!bytes.unchanged)
        return false;
    parts_.Drop(prepared);
    // It waits in the batch with the rewrites, so that its row comes in its turn.
    WaitingRewrite kept = Waiting(bytes);
    kept.bytes_kept = true;
    parts_.committer.Add(std::move(kept), parts_.report.sink());
    return true;
}

void Finish::WriteInPlace(const NewBytes& new_bytes, const ConvertedFile& bytes,
                          const UniqueFd& read_file, ChunkedRewrite* gathered) {
    // Drained first, because this file's row goes out at once and the rows keep the files' order.
    parts_.report.Drain();
    const long long written = RewriteInPlaceIn(parts_.folder.Get(), name_, new_bytes,
                                               bytes.identity, read_file, parts_.writes);
    if (gathered != nullptr)
        gathered->Drop();
    parts_.committer.changed_folders().Changed(parts_.folder.Shared(), bytes.identity.device);
    parts_.report.Row(run_texts::FileRow(path_, written) + FileNote());
    if (!bytes.next_row.empty())
        parts_.report.Row(bytes.next_row);
}

Next Finish::Enqueue(const ConvertedFile& bytes, PreparedRewrite rewrite, UniqueFd read_file) {
    WaitingRewrite waiting = Waiting(bytes);
    waiting.rewrite = std::move(rewrite);
    waiting.read_file = std::move(read_file);
    parts_.committer.Add(std::move(waiting), parts_.report.sink());
    return Next::kNextName;
}

WaitingRewrite Finish::Waiting(const ConvertedFile& bytes) const {
    WaitingRewrite waiting;
    // Shared, since the rename may come when the walk is already in another level.
    waiting.folder = parts_.folder.Shared();
    waiting.name = name_;
    waiting.path = path_;
    waiting.identity = bytes.identity;
    waiting.length = bytes.length;
    waiting.counted_bytes = bytes.counted;
    // The count as of this file: later files may have been counted by the time it settles.
    waiting.file_count = parts_.counters.files();
    waiting.note = FileNote();
    waiting.next_row = bytes.next_row;
    return waiting;
}

}  // namespace velmora
