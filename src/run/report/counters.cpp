/*
 * Keeps the run's file and byte totals and sends the host the new one whenever it changes; the
 * byte total sits beside its formatted text, so both must change together before ShowBytes, which
 * sends only the text.
 */
#include "run/report/counters.h"

#include "run/byte_count.h"

namespace velmora {

void Counters::Reset() {
    files_ = 0;
    bytes_ = 0;
    bytes_text_ = "0";
    not_in_old_table_ = 0;
    misread_files_ = 0;
    pages_kept_ = 0;
    own_left_ = 0;
    own_plan_ = OwnTablePlan();
    false_utf8_ = 0;
    host_.ShowFileCount("0");
    ShowBytes();
}

void Counters::CountFile() {
    ++files_;
    ShowFiles();
}

void Counters::UncountFile() {
    --files_;
    ShowFiles();
}

void Counters::FilesBackTo(long long files) {
    if (files_ == files)
        return;
    files_ = files;
    ShowFiles();
}

void Counters::AddPiece(long long bytes) {
    bytes_ += bytes;
    bytes_text_ = FormatByteCount(bytes_);
    ShowBytes();
}

void Counters::BackTo(const CounterMark& mark) {
    if (bytes_ == mark.bytes)
        return;
    // The mark's own text comes back with its number, with no new formatting: marked at 500 and
    // counted on to 620, the total returns to 500.
    bytes_ = mark.bytes;
    bytes_text_ = mark.bytes_text;
    ShowBytes();
}

void Counters::Uncount(long long bytes) {
    if (bytes == 0)
        return;
    bytes_ -= bytes;
    bytes_text_ = FormatByteCount(bytes_);
    ShowBytes();
}

void Counters::ShowFiles() {
    host_.ShowFileCount(std::to_string(files_));
}

void Counters::ShowBytes() {
    host_.ShowByteCount(bytes_text_);
}

}  // namespace velmora
