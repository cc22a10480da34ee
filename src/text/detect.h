// Which old table a text's ten letters are written in: each candidate table reads the text by
// its own letter forms, each reading is scored by how Croatian its letters look (how often each
// letter is written, and whether it stands where a letter of its case stands), and the readings
// are compared. Real UTF-8 (C4 8C for Č) is read as one more reading of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tables/code_table.h"

namespace velmora {

// One table the letters may be in: its selector name (8-bit) and its entries.
struct DetectionCandidate {
    std::string name;
    const CodeTable* table = nullptr;
    // The letter entries the conversion applies from it, 1 to letter_entries: 10 for the
    // built-in tables, CustomCount for a custom one (only the first ten are the ten letters).
    int letter_entries = 10;
};

// The old selector's tables with the names it shows (OldSelectorNames and, once the table file
// is read, the custom names): each name that stands for a table, in the selector's order.
std::vector<DetectionCandidate> DetectionCandidates(const std::vector<std::string>& old_names,
                                                    const CustomTables& custom);

enum class DetectedKind {
    kTable,      // the letters are in the tables named
    kUtf8,       // the letters are real UTF-8 bytes
    kNoLetters,  // nothing reads as the letters
    kMixed,      // the letters are in two forms that no one table holds
};

struct Detection {
    DetectedKind kind = DetectedKind::kNoLetters;
    // kTable: the candidates whose reading is the best one. More than one when no byte of this
    // text tells them apart: converting from any of them gives the same bytes. kUtf8: the
    // candidates (if any) that read the text just as UTF-8 does. kMixed: the main reading.
    std::vector<std::string> tables;
    // kMixed: the reading of the letters that the main one leaves unread.
    std::vector<std::string> mixed_with;
    // How sure the detection is of its answer, 0 to 100: the share of the best reading among
    // all readings of the text, weighed by their scores (the answer kNoLetters among them).
    int confidence = 0;
    // The letters the best reading finds.
    long long letters = 0;
    // The encoding the text declares (charset=, <?xml ... encoding=), as written; empty when it
    // declares none.
    std::string declared;
    // True when the text is surely not in what it declares: a sure reading of no table the
    // declaration names, bytes that are not valid UTF-8 under a UTF-8 declaration, or real UTF-8
    // under another.
    bool declaration_disagrees = false;
};

// A conversion the table check judges: from the old table into the new one, letters only or
// whole pages (between a code page and real UTF-8, or between two code pages with --whole-page).
struct ConversionJob {
    std::string old_table;
    const CodeTable* new_table = nullptr;
    bool whole_page = false;
    // False where the text checked is only the file's start: what a table of signs finds no
    // letter among there says nothing of the rest.
    bool whole_text = true;
};

// What the conversion would do to a text, as the detection reads it.
enum class ConversionVerdict {
    kHarmless,    // it changes only what the text's letters in the old table are
    kAlreadyUtf8, // the text is real UTF-8 already, and would be decoded a second time
    kHarmful,     // it would change bytes that are not letters of the old table in this text
};

struct ConversionCheck {
    ConversionVerdict verdict = ConversionVerdict::kHarmless;
    Detection detection;
    // How likely the old table's own reading of the text is, 0 to 100, among all readings.
    int old_table_share = 100;
};

// The job of a run that converts each file from its own table: the new table, and whether the
// conversion takes whole pages (between two code pages with --whole-page; with "Pravi UTF-8"
// on either side it always does).
struct OwnTableJob {
    std::string new_table;
    const CodeTable* new_entries = nullptr;
    bool whole_page = false;
};

// What becomes of one file in such a run.
enum class OwnVerdict {
    kConvert,     // converted from `table`, the table its letters are surely in
    kAlreadyNew,  // in the new table already: its letters stay (its declarations may move)
    kNoLetters,   // surely no letters: only its declarations move
    kUnsure,      // no reading sure enough, or the tables it may be in give other bytes
    kMixed,       // its letters stand in two forms that no one table holds
};

struct OwnTableChoice {
    OwnVerdict verdict = OwnVerdict::kUnsure;
    // kConvert, kAlreadyNew: the file's table (a candidate's name).
    std::string table;
    Detection detection;
    // kUnsure: the tables the file may as well be in whose conversion would give other bytes.
    std::vector<std::string> rivals;
};

// The detection of a text (8-bit bytes as a file holds them) among the candidates.
Detection DetectTable(std::string_view text, const std::vector<DetectionCandidate>& candidates);

// The same detection with its readings of the candidates made once, for many texts.
class TableDetector {
  public:
    explicit TableDetector(const std::vector<DetectionCandidate>& candidates);
    ~TableDetector();
    TableDetector(TableDetector&&) noexcept;
    TableDetector& operator=(TableDetector&&) noexcept;
    const std::vector<DetectionCandidate>& candidates() const;
    Detection Detect(std::string_view text) const;
    // Whether converting the text as the job says would harm it. Harmful: the conversion would
    // change a byte that the likeliest reading does not take for the same letter, or (whole
    // pages) a byte from 0x80 up that it reads as another character, where the old table's own
    // reading is unlikely (below kUnlikelyPercent) and the detection is sure (kConfidentPercent;
    // for a table of ASCII signs, CROSCII, it is enough that a text without letters reads better
    // than it); signs of a built-in table of signs that its reading finds no letter among; and
    // real UTF-8 with any character from U+0080 up that a job from another table would change
    // (kAlreadyUtf8 where a whole page would be decoded a second time). A table the detector does
    // not know is never judged harmful, nor one of the table file where the text has no letters.
    ConversionCheck CheckConversion(std::string_view text, const ConversionJob& job) const;

    // The table to convert the text from, in a run that takes each file's own: real UTF-8 (all
    // valid, with a character from U+0080 up) is "Pravi UTF-8"; otherwise the best reading when
    // it is sure (kConfidentPercent, two letters or more), among the tables of its group the one
    // whose conversion gives the bytes the others give; where they give different bytes (a byte
    // that one reads as a sign and another as a letter, or as a control character), the one no
    // byte of the text is a control character in, or else the one the text declares. A text
    // surely without letters: only its declarations move, unless whole pages are converted and
    // it holds bytes from 0x80 up, which are read by the same rule among all tables. Anything
    // else is left unsure.
    OwnTableChoice ChooseOwnTable(std::string_view text, const OwnTableJob& job) const;

  private:
    struct Prepared;
    struct Analysis;
    Analysis Analyze(std::string_view text) const;
    void Summarize(Analysis& analysis, const std::string& declared) const;
    std::unique_ptr<Prepared> prepared_;
};

// From this confidence on a detection counts as sure. One letter is never sure.
inline constexpr int kConfidentPercent = 95;

// Below this share the old table's reading is too unlikely to convert from where that harms.
inline constexpr int kUnlikelyPercent = 5;

// True only when the detection says with confidence that the text's letters are not in the
// table of that name, so that converting from it would turn letters into others: a table or
// UTF-8 reading, sure, with at least one letter, that does not list the table. No letters, a
// mixed text, a reading the table ties with, or a low confidence: false.
bool ConfidentlyNotIn(const Detection& detection, std::string_view table_name);

}  // namespace velmora
