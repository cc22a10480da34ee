// The texts a run shows and logs: questions, messages, header, file and totals rows. A path in
// them reads as ShownPath shows it.
#pragma once

#include <string>
#include <string_view>

#include "text/detect.h"
#include "text/page_job.h"

namespace velmora::run_texts {

inline constexpr std::string_view kCrLf = "\r\n";
inline constexpr std::string_view kRule = "------------------------------------";
inline constexpr std::string_view kTagModeRow = "Uklanjanje svih HTML tagova !";
inline constexpr std::string_view kSearchPrefix = "Pronadji: ";
inline constexpr std::string_view kReplacePrefix = "Zamijeni: ";
inline constexpr std::string_view kTotalsPrefix = "UKUPNO: ";

// The warning for several selected files together with all subdirectories.
std::string SeveralFilesWarning(long long count);

// The row of a file written back: its path and its new length in bytes.
std::string FileRow(const std::string& path, long long length);

// The row of a file in a check run: its row as the run would give it, and what the conversion
// would replace in it (letters, search texts), or that its bytes would stay as they are.
std::string CheckRow(const std::string& path, long long length, long long letters,
                     long long texts, bool unchanged);

// What a detection says (UTF-8):
//   Windows CP-1250 (99 %, 12 slova)
//   Windows CP-1250 ili ISO 8859-2 (isti bajtovi, 99 %, 4 slova)
//   UTF-8 (100 %, 12 slova)
//   bez slova
//   mješovito: Windows CP-1250 i ISO 8859-2
std::string DetectionText(const Detection& detection);

// The row of a file left as it was because its letters are surely not in the old table.
std::string NotInOldTableRow(const std::string& path, const std::string& old_table_name,
                             const Detection& detection);
// A file the table check leaves because it is real UTF-8 already, which a job into "Pravi
// UTF-8" would decode a second time.
std::string AlreadyUtf8Row(const std::string& path, const Detection& detection);

// The row after the files of a run that left some for that reason.
std::string NotInOldTableCountRow(long long count);

// A check run's row for a file that the ten-letter pass between two code pages would leave with
// bytes the new table reads as another character or as none: how many, and the first one's
// character (in the old table) and place.
std::string MisreadRow(const std::string& path, const std::string& new_table_name,
                       const MisreadBytes& misread);

// The row after the files of a check run that found such files.
std::string MisreadCountRow(long long count);

// The last row of a check run.
inline constexpr std::string_view kCheckRunEndRow = "PROVJERA: ništa nije zapisano";

// A backup suffix that the mask would take for pages, with an example name.
std::string BackupMaskMessage(const std::string& mask, const std::string& example);

// The row of a read-only file the user chose to leave as it is.
std::string ReadOnlyRow(const std::string& path);

// The path of the current file, as the window shows it during the run.
std::string CurrentFileText(const std::string& path);

// The read-only question for the file at path.
std::string ReadOnlyQuestion(const std::string& path);

// Error 53: the file does not exist.
std::string NotFoundMessage(const std::string& path);

// Error 75: path or file access error, shown as a read-only medium.
std::string ReadOnlyMediumMessage(const std::string& path);

// A file that ended early on both reads: it is left as it was.
std::string ChangedWhileReadingMessage(const std::string& path);

// A socket, a pipe or a device under a name the run was to convert: it is skipped, and the
// level goes on with its next file.
std::string NotAnOrdinaryFileMessage(const std::string& path);

// A whole page that cannot be converted (a character the new code page lacks in a file that is
// not HTML, bytes that are not valid UTF-8): the path, then the refusal (text/whole_page.h).
std::string PageKeptMessage(const std::string& path, const std::string& refusal);

// The row of a whole page left as it was, and why (RefusalReason, text/whole_page.h).
std::string PageKeptRow(const std::string& path, const std::string& reason);

// The row after the files of a run that left whole pages for that reason.
std::string PageKeptCountRow(long long count);

// A temporary file of the run that could not be removed, and why.
std::string TemporaryLeftMessage(const std::string& temporary, const std::string& reason);

// The row of a temporary file that a killed run left and this run removed.
std::string LeftoverRemovedRow(const std::string& path);

// The row of a file whose write in place a killed run left unfinished: its old bytes are back.
std::string JournalRestoredRow(const std::string& path);

// A temporary file of a killed run that could not be removed, and why.
std::string LeftoverNotRemovedMessage(const std::string& path, const std::string& reason);

// A journal of a write in place that could be neither used nor removed, and why.
std::string JournalLeftMessage(const std::string& journal, const std::string& reason);

// A file with a journal's name that no run of this user made (another user's, or one with
// other names): it stays, and so does the file it is named for.
std::string ForeignJournalMessage(const std::string& journal);

// A file left as it was because a journal beside it stays (one of the two above).
std::string KeptForJournalMessage(const std::string& path, const std::string& journal);

// "Datoteke" when the files counter's text ends in 2, 3 or 4, else "Datoteka".
std::string FilesWord(std::string_view count_text);

}  // namespace velmora::run_texts
