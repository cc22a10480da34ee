/*
 * Builds the Croatian texts of a run as strings and hands them back; nothing here shows, logs or
 * stores them, so the functions share no state and need no order of calls. Paths pass through
 * ShownPath, table names through Cp1250ToUtf8 because they are kept as 8-bit text, and numbers are
 * written as plain decimals without grouping. DetectionText puts a detection into words from the
 * helpers in the unnamed namespace, and the rows that explain a skipped file by its letters end
 * with that same text.
 */
#include "run/walker_texts.h"

#include <vector>

#include "base/shown_path.h"
#include "tables/code_table.h"
#include "tables/codepage.h"
#include "text/whole_page.h"

namespace velmora::run_texts {

std::string SeveralFilesWarning(long long count) {
    std::string text = "Oznacili ste grupu datoteka (";
    text += std::to_string(count);
    text += ") i pretrazivanje svih poddirektorija.";
    text += " Preporucljivo je, zbog sigurnosti, iskljuciti mijenjanje kodne ";
    text += "stranice u poddirektorijima ako imate oznacno vise datoteka.";
    text += kCrLf;
    text += kCrLf;
    text +=
        "Zelite li zamjenu obaviti, na oznacenim datotekama, samo u trenutno aktivnom "
        "direktoriju?";
    return text;
}

// Also the beginning of CheckRow, so a change of wording or order here changes the rows of check
// runs as well.
std::string FileRow(const std::string& path, long long length) {
    return ShownPath(path) + " - " + std::to_string(length) + " Byte";
}

namespace {

// "1 slovo", "2 slova", "5 slova", "21 slovo", "11 slova".
std::string LetterCount(long long count) {
    // The singular goes with a last digit of 1 unless the last two digits are 11: 101 gives "101
    // slovo", while 111 has 111 % 100 == 11 and gives "111 slova". Zero would read "0 slova", but
    // Sureness words that case itself.
    const bool one = count % 10 == 1 && count % 100 != 11;
    return std::to_string(count) + (one ? " slovo" : " slova");
}

// Table names (8-bit, as the selector shows them) joined by " ili ".
std::string Alternatives(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        // The separator depends on the text so far, not on an index, so one name stands alone and
        // an empty list gives an empty string.
        if (!text.empty())
            text += " ili ";
        text += Cp1250ToUtf8(name);
    }
    return text;
}

// The bracket that follows the table names, with its own leading space. same_bytes is decided by
// the caller, since only it knows how many names were really shown. With confidence 99 and 4
// letters it gives " (isti bajtovi, 99 %, 4 slova)"; with no letters the last part reads "bez
// slova" instead of a count.
std::string Sureness(const Detection& detection, bool same_bytes) {
    return std::string(" (") + (same_bytes ? "isti bajtovi, " : "") +
           std::to_string(detection.confidence) + " %, " +
           (detection.letters == 0 ? std::string("bez slova") : LetterCount(detection.letters)) +
           ")";
}

// The text's own declaration where the bytes say otherwise.
std::string Declaration(const Detection& detection) {
    // An empty result lets DetectionText append this unconditionally. The other result brings its
    // own "; ", so it can follow every form of the answer.
    if (!detection.declaration_disagrees)
        return {};
    return "; deklarirano " + Cp1250ToUtf8(detection.declared) + ", ne slaže se s bajtovima";
}

// Chooses the wording by the kind of detection. Only a single table or UTF-8 answer carries the
// bracket from Sureness; the answers for no letters and for mixed text leave out confidence and
// letter count.
std::string DetectionAnswer(const Detection& detection) {
    switch (detection.kind) {
        case DetectedKind::kNoLetters:
            return "bez slova";
        case DetectedKind::kTable:
            // More than one table in the list is what makes the bracket say "isti bajtovi": the
            // names are alternatives for the same bytes.
            return Alternatives(detection.tables) +
                   Sureness(detection, detection.tables.size() > 1);
        case DetectedKind::kUtf8: {
            // The table of real UTF-8 reads it alike and goes without saying.
            std::vector<std::string> others;
            // With only "Pravi UTF-8" in the list, others stays empty and the text is plain
            // "UTF-8" with its bracket. If "Unicode UTF-8" is listed too, it becomes "UTF-8 ili
            // Unicode UTF-8" and the bracket starts with "isti bajtovi".
            for (const std::string& name : detection.tables) {
                if (name != table_names::kRealUtf8)
                    others.push_back(name);
            }
            std::string text = "UTF-8";
            if (!others.empty())
                text += " ili " + Alternatives(others);
            // The test is on others, not on detection.tables: the real UTF-8 table was filtered
            // out, so counting it would claim an alternative that the text doesn't name.
            return text + Sureness(detection, !others.empty());
        }
        case DetectedKind::kMixed:
            // Each side may itself be a list, so " ili " joins the alternatives within a side and
            // " i " joins the two sides.
            return "mješovito: " + Alternatives(detection.tables) + " i " +
                   Alternatives(detection.mixed_with);
    }
    // Reached only by a kind without a case above. The switch has no default, so compilers that
    // check switches over enums can point out a kind added later.
    return {};
}

}  // namespace

std::string DetectionText(const Detection& detection) {
    return DetectionAnswer(detection) + Declaration(detection);
}

std::string NotInOldTableRow(const std::string& path, const std::string& old_table_name,
                             const Detection& detection) {
    // The old table's name is 8-bit like the names in a detection and needs the same conversion;
    // DetectionText is already UTF-8 and must not be converted again.
    return ShownPath(path) + " - nije promijenjena, slova nisu u tablici " +
           Cp1250ToUtf8(old_table_name) + ": " + DetectionText(detection);
}

std::string AlreadyUtf8Row(const std::string& path, const Detection& detection) {
    return ShownPath(path) + " - nije promijenjena, već je u pravom UTF-8: " +
           DetectionText(detection);
}

std::string NotInOldTableCountRow(long long count) {
    return "Nije promijenjeno datoteka čija slova nisu u staroj tablici: " +
           std::to_string(count);
}

std::string MisreadRow(const std::string& path, const std::string& new_table_name,
                       const MisreadBytes& misread) {
    // Refers into misread, which outlives the call, so nothing is copied. The words "brojeći od 0"
    // in the row belong to the byte offset alone, not to line and column.
    const TextPlace& at = misread.place;
    return ShownPath(path) + " - provjera: znakova koji bi u tablici " +
           Cp1250ToUtf8(new_table_name) +
           " postali drugi znak ili nijedan: " + std::to_string(misread.count) + " (prvi " +
           CodePointName(misread.first) + ", redak " + std::to_string(at.line) + ", stupac " +
           std::to_string(at.column) + ", bajt " + std::to_string(at.offset) + " brojeći od 0)";
}

std::string MisreadCountRow(long long count) {
    return "Datoteka sa znakovima koji bi u novoj tablici postali drugi znak ili nijedan: " +
           std::to_string(count) + " (cijela stranica ih čuva)";
}

std::string CheckRow(const std::string& path, long long length, long long letters,
                     long long texts, bool unchanged) {
    // For a path shown as a.htm, length 1200, 3 letters, 2 texts and unchanged set, the row is
    // "a.htm - 1200 Byte - provjera: slova 3, tekstova 2, bez promjene".
    std::string row = FileRow(path, length) + " - provjera: slova " + std::to_string(letters) +
                      ", tekstova " + std::to_string(texts);
    if (unchanged)
        row += ", bez promjene";
    return row;
}

std::string BackupMaskMessage(const std::string& mask, const std::string& example) {
    // Both the mask and the example name go through ShownPath, like real paths, so they look the
    // same here as in the rows.
    return "Maska " + ShownPath(mask) + " obuhvaća i sigurnosne kopije (npr. " +
           ShownPath(example) +
           "), pa bi ih sljedeći rad mijenjao kao stranice. Odaberite masku koja ih ne "
           "obuhvaća ili drugi nastavak kopija.";
}

std::string ReadOnlyRow(const std::string& path) {
    return ShownPath(path) + " - (Read-only)";
}

std::string CurrentFileText(const std::string& path) {
    return ShownPath(path);
}

std::string ReadOnlyQuestion(const std::string& path) {
    std::string text = "Datoteka ";
    // kCrLf is a string_view, which += takes directly; in a chain of + it would first have to be
    // made into a std::string. The two breaks set the path off in a paragraph of its own.
    text += kCrLf;
    text += kCrLf;
    text += ShownPath(path);
    text += " je zasticena (read-only)!";
    text += kCrLf;
    text += kCrLf;
    text += "Zelite li  SKINUTI ZASTITU  s datoteke?";
    return text;
}

std::string NotFoundMessage(const std::string& path) {
    return "Datoteka " + ShownPath(path) + " ne postoji";
}

std::string ReadOnlyMediumMessage(const std::string& path) {
    std::string text = "Datoteka ";
    text += kCrLf;
    text += kCrLf;
    text += ShownPath(path);
    text += " se nalazi na read-only mediju!";
    text += kCrLf;
    text += kCrLf;
    return text;
}

std::string NotAnOrdinaryFileMessage(const std::string& path) {
    return "Nije obična datoteka (utičnica, cijev ili uređaj) pa je preskočena: " + ShownPath(path);
}

std::string PageKeptMessage(const std::string& path, const std::string& refusal) {
    // The refusal is put in unchanged, without conversion, so it has to arrive as UTF-8 text ready
    // to show. The same holds for the reason parameters of the functions below.
    return ShownPath(path) + ": " + refusal;
}

std::string PageKeptRow(const std::string& path, const std::string& reason) {
    return ShownPath(path) + " - nije promijenjena: " + reason;
}

std::string PageKeptCountRow(long long count) {
    return "Nije promijenjeno datoteka koje se ne mogu pretvoriti cijele: " + std::to_string(count);
}

std::string ChangedWhileReadingMessage(const std::string& path) {
    std::string text = "Datoteka ";
    text += kCrLf;
    text += kCrLf;
    text += ShownPath(path);
    text += " se mijenja tijekom čitanja i nije promijenjena.";
    return text;
}

std::string TemporaryLeftMessage(const std::string& temporary, const std::string& reason) {
    return "Privremena datoteka nije uklonjena: " + ShownPath(temporary) + " (" + reason + ")";
}

std::string LeftoverRemovedRow(const std::string& path) {
    return ShownPath(path) + " - uklonjena privremena datoteka prekinutog rada";
}

std::string JournalRestoredRow(const std::string& path) {
    return ShownPath(path) + " - vraćen stari sadržaj nakon prekinutog prepisivanja";
}

std::string LeftoverNotRemovedMessage(const std::string& path, const std::string& reason) {
    return "Privremena datoteka prekinutog rada nije uklonjena: " + ShownPath(path) + " (" +
           reason + ")";
}

std::string JournalLeftMessage(const std::string& journal, const std::string& reason) {
    return "Dnevnik prekinutog prepisivanja nije ni primijenjen ni uklonjen: " +
           ShownPath(journal) + " (" + reason + ")";
}

std::string ForeignJournalMessage(const std::string& journal) {
    return "Dnevnik prekinutog prepisivanja " + ShownPath(journal) +
           " nije napravio rad ovog korisnika (vlasnik ili broj imena nisu kao u dnevniku koji rad "
           "ostavlja) pa ga ovaj rad ne primjenjuje i ne uklanja";
}

std::string KeptForJournalMessage(const std::string& path, const std::string& journal) {
    // Names two paths: the journal in brackets, as the cause, and the file that was left alone at
    // the end.
    return "Uz datoteku je dnevnik prekinutog prepisivanja koji ovaj rad ne smije razriješiti (" +
           ShownPath(journal) + ") pa datoteka nije prepisana: " + ShownPath(path);
}

std::string FilesWord(std::string_view count_text) {
    // back() on an empty view is undefined, so empty text is given a NUL, which matches none of
    // the digits and leads to "Datoteka". Only the last character is looked at, so the text must
    // end in the digit itself, without a trailing blank or unit.
    const char last = count_text.empty() ? '\0' : count_text.back();
    return (last == '2' || last == '3' || last == '4') ? "Datoteke" : "Datoteka";
}

}  // namespace velmora::run_texts
