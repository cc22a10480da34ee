#include "run/walker_texts.h"

#include "base/shown_path.h"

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

std::string FileRow(const std::string& path, long long length) {
    return ShownPath(path) + " - " + std::to_string(length) + " Byte";
}

std::string CheckRow(const std::string& path, long long length, long long letters,
                     long long texts, bool unchanged) {
    std::string row = FileRow(path, length) + " - provjera: slova " + std::to_string(letters) +
                      ", tekstova " + std::to_string(texts);
    if (unchanged)
        row += ", bez promjene";
    return row;
}

std::string BackupMaskMessage(const std::string& mask, const std::string& example) {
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
    return ShownPath(path) + ": " + refusal;
}

std::string ChangedWhileReadingMessage(const std::string& path) {
    std::string text = "Datoteka ";
    text += kCrLf;
    text += kCrLf;
    text += ShownPath(path);
    text += " se mijenja tijekom citanja i nije promijenjena.";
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

std::string FilesWord(std::string_view count_text) {
    const char last = count_text.empty() ? '\0' : count_text.back();
    return (last == '2' || last == '3' || last == '4') ? "Datoteke" : "Datoteka";
}

}  // namespace velmora::run_texts
