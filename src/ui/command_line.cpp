#include "ui/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/platform_error.h"
#include "base/shown_path.h"
#include "run/run_host.h"

namespace velmora {
namespace {

constexpr const char* kSeeHelp = " Upute: velmora --help";

VelmoraCommand Error(std::string message) {
    VelmoraCommand command;
    command.action = VelmoraCommand::Action::kError;
    command.message = "velmora: " + std::move(message) + kSeeHelp;
    return command;
}

}  // namespace

VelmoraCommand ParseVelmoraCommand(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--")
            break;
        if (arg == "-h" || arg == "--help")
            return {VelmoraCommand::Action::kHelp, {}, {}};
        if (arg == "-V" || arg == "--version")
            return {VelmoraCommand::Action::kVersion, {}, {}};
    }
    VelmoraCommand command;
    bool options_ended = false;
    bool have_folder = false;
    for (const std::string& arg : args) {
        if (!options_ended && arg == "--") {
            options_ended = true;
            continue;
        }
        if (!options_ended && arg.size() > 1 && arg[0] == '-')
            return Error("nepoznata opcija '" + ShownPath(arg) + "'.");
        if (have_folder)
            return Error("zadano je više od jedne mape ('" + ShownPath(command.folder) + "', '" +
                         ShownPath(arg) + "').");
        if (arg.empty())
            return Error("ime mape je prazno.");
        command.folder = arg;
        have_folder = true;
    }
    return command;
}

std::string EnterFolder(const std::string& folder) {
    const std::string shown = "'" + ShownPath(folder) + "'";
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        const int err = errno;
        if (err == ENOENT)
            return "velmora: mapa " + shown + " ne postoji.";
        return "velmora: mapa " + shown +
               " ne može se otvoriti: " + ErrorFromErrno(err, "").description() + ".";
    }
    if (!S_ISDIR(status.st_mode))
        return "velmora: " + shown + " nije mapa.";
    if (::chdir(folder.c_str()) != 0) {
        return "velmora: mapa " + shown +
               " ne može se otvoriti: " + ErrorFromErrno(errno, "").description() + ".";
    }
    return {};
}

const std::string& VelmoraHelpText() {
    static const std::string text = R"HELP(Upotreba: velmora [MAPA]

Otvara prozor programa Velmora u mapi MAPA (zadano: trenutna mapa): popisi
diska, mapa i datoteka počinju od nje, iz nje se čita datoteka vlm.cfg s dvije
vlastite tablice i u nju se zadano sprema log. Velmora na mjestu prebacuje
deset hrvatskih slova s dijakritičkim znakovima (Č č Ć ć Đ đ Š š Ž ž) iz jednog
kodiranja u drugo u tekstualnim i HTML datotekama, zamjenjuje oznaku charset=
ili uklanja sve HTML tagove.

Opcije:
  -h, --help      ove upute
  -V, --version   verzija programa
  --              kraj opcija (za ime mape koje počinje s "-")
Prozor prima i opcije Qt-a, npr. -platform ili -style.

Izlazni status 2: opcija je nepoznata ili se mapa ne može otvoriti; prozor
se tada ne otvara.

Isti posao iz terminala obavlja naredba vlm (vlm --help, man vlm).
)HELP";
    return text;
}

std::string VelmoraVersionText() {
    return std::string("velmora (") + kAppTitle + ") " + VELMORA_VERSION;
}

}  // namespace velmora
