#include "ui/about_box.h"

#include <array>
#include <string>

#include "run/run_host.h"

namespace velmora {

namespace {

constexpr int kVersionMajor = 2;
constexpr int kVersionMinor = 8;
constexpr int kVersionRevision = 2;

}  // namespace

std::string AboutText() {
    const std::string version = std::to_string(kVersionMajor) + "." +
                                std::to_string(kVersionMinor) + "." +
                                std::to_string(kVersionRevision);
    const std::array<std::string, 14> lines = {
        std::string(kAppTitle) + " " + version,
        "",
        "Tim Velmore",
        "Radionica slobodnih alata za tekst Orva",
        "Odjel za kodne stranice i HTML",
        "Vrtna ulica 28, 10000 Zagreb, Hrvatska",
        "",
        std::string("URL: ") + (*kWebAddress != '\0' ? kWebAddress : "nema"),
        "E-mail: velmora@example.org",
        std::string(43, '_'),
        "",
        "Ovo je slobodan softver: smijete ga dijeliti i mijenjati",
        "pod uvjetima GNU General Public License, verzija 3 ili novija.",
        "Program se daje u nadi da će biti koristan, ali BEZ IKAKVOG JAMSTVA.",
    };
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += lines[i];
    }
    return text;
}

}  // namespace velmora
