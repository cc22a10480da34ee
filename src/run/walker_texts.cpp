#include "run/walker_texts.h"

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

std::string ReadOnlyQuestion(const std::string& path) {
    std::string text = "Datoteka ";
    text += kCrLf;
    text += kCrLf;
    text += path;
    text += " je zasticena (read-only)!";
    text += kCrLf;
    text += kCrLf;
    text += "Zelite li  SKINUTI ZASTITU  s datoteke?";
    return text;
}

std::string NotFoundMessage(const std::string& path) {
    return "Datoteka " + path + " ne postoji";
}

std::string ReadOnlyMediumMessage(const std::string& path) {
    std::string text = "Datoteka ";
    text += kCrLf;
    text += kCrLf;
    text += path;
    text += " se nalazi na read-only mediju!";
    text += kCrLf;
    text += kCrLf;
    return text;
}

std::string NotAnOrdinaryFileMessage(const std::string& path) {
    return "Nije obična datoteka (utičnica, cijev ili uređaj) pa je preskočena: " + path;
}

std::string ChangedWhileReadingMessage(const std::string& path) {
    std::string text = "Datoteka ";
    text += kCrLf;
    text += kCrLf;
    text += path;
    text += " se mijenja tijekom citanja i nije promijenjena.";
    return text;
}

std::string LeftoverRemovedRow(const std::string& path) {
    return path + " - uklonjena privremena datoteka prekinutog rada";
}

std::string LeftoverNotRemovedMessage(const std::string& path, const std::string& reason) {
    return "Privremena datoteka prekinutog rada nije uklonjena: " + path + " (" + reason + ")";
}

std::string FilesWord(std::string_view count_text) {
    const char last = count_text.empty() ? '\0' : count_text.back();
    return (last == '2' || last == '3' || last == '4') ? "Datoteke" : "Datoteka";
}

}  // namespace velmora::run_texts
