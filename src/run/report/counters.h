// The run's counters: files, bytes (with the text the window shows for them) and the files the
// checks left, kept between runs. The only code that writes them, and the only one that shows
// them: each change is shown at once.
#pragma once

#include <string>

#include "run/own_table.h"
#include "run/run_host.h"

namespace velmora {

// The byte counter at a moment of a file's turn: what it goes back to when the file keeps its
// bytes after all.
struct CounterMark {
    long long bytes = 0;
    std::string bytes_text = "0";
};

class Counters {
  public:
    explicit Counters(RunHost& host) : host_(host) {}

    // A run's start: every counter at zero, the file and the byte counter shown so.
    void Reset();

    // The file counter: one more at each file's turn, one less for a file the table check left
    // as it was, and back to a file whose batch stopped at it.
    void CountFile();
    void UncountFile();
    void FilesBackTo(long long files);

    // The byte counter: each piece's new bytes as it is converted.
    void AddPiece(long long bytes);
    CounterMark Mark() const { return {bytes_, bytes_text_}; }
    long long CountedSince(const CounterMark& mark) const { return bytes_ - mark.bytes; }
    // Back to the mark: nothing of a file that keeps its bytes is counted (shown where it moved).
    void BackTo(const CounterMark& mark);
    // The bytes counted for files whose new bytes were not written after all.
    void Uncount(long long bytes);

    // The files the table check left as they were, a check run's files with misread bytes, and
    // the whole pages left as they were (a character the new code page lacks in a file that is
    // not HTML, bytes that are not valid UTF-8).
    void CountNotInOldTable() { ++not_in_old_table_; }
    void CountMisread() { ++misread_files_; }
    void CountPageKept() { ++pages_kept_; }
    // A level that takes each file's own table: the files it left (unsure, mixed, or a table
    // that does not fit the new one), and what became of each table's files.
    void CountOwnLeft() { ++own_left_; }
    OwnTablePlan& own_plan() { return own_plan_; }
    // Pages a run into "Unicode UTF-8" left with bytes from 0x80 up under a UTF-8 declaration.
    void CountFalseUtf8() { ++false_utf8_; }

    long long files() const { return files_; }
    long long bytes() const { return bytes_; }
    const std::string& bytes_text() const { return bytes_text_; }
    long long not_in_old_table() const { return not_in_old_table_; }
    long long misread_files() const { return misread_files_; }
    long long pages_kept() const { return pages_kept_; }
    long long own_left() const { return own_left_; }
    const OwnTablePlan& own_plan() const { return own_plan_; }
    long long false_utf8() const { return false_utf8_; }

  private:
    void ShowFiles();
    void ShowBytes();

    RunHost& host_;
    long long files_ = 0;
    long long bytes_ = 0;
    std::string bytes_text_ = "0";
    long long not_in_old_table_ = 0;
    long long misread_files_ = 0;
    long long pages_kept_ = 0;
    long long own_left_ = 0;
    OwnTablePlan own_plan_;
    long long false_utf8_ = 0;
};

}  // namespace velmora
