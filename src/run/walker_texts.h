// The texts a run shows and logs: questions, messages, header and totals rows.
#pragma once

#include <string>
#include <string_view>

namespace velmora::run_texts {

inline constexpr std::string_view kCrLf = "\r\n";
inline constexpr std::string_view kRule = "------------------------------------";
inline constexpr std::string_view kTagModeRow = "Uklanjanje svih HTML tagova !";
inline constexpr std::string_view kSearchPrefix = "Pronadji: ";
inline constexpr std::string_view kReplacePrefix = "Zamijeni: ";
inline constexpr std::string_view kTotalsPrefix = "UKUPNO: ";

// The warning for several selected files together with all subdirectories.
std::string SeveralFilesWarning(long long count);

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

// The row of a temporary file that a killed run left and this run removed.
std::string LeftoverRemovedRow(const std::string& path);

// A temporary file of a killed run that could not be removed, and why.
std::string LeftoverNotRemovedMessage(const std::string& path, const std::string& reason);

// "Datoteke" when the files counter's text ends in 2, 3 or 4, else "Datoteka".
std::string FilesWord(std::string_view count_text);

}  // namespace velmora::run_texts
