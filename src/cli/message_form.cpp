#include "cli/message_form.h"

namespace velmora::cli {
namespace {

std::string Joined(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

}  // namespace

std::string NamedFrom(const std::string& start_folder, const std::string& name) {
    if (!name.empty() && name.front() == '/')
        return name;
    return Joined(start_folder, name);
}

std::string PathAsNamed(const PathNaming& naming, const std::string& path) {
    const std::string& folder = naming.folder;
    if (folder.empty())
        return path;
    if (path == folder)
        return naming.given_folder.empty() ? std::string(".") : naming.given_folder;
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0)
        return path;
    const std::string below = path.substr(prefix.size());
    for (const GivenName& file : naming.files) {
        if (file.name == below)
            return file.given;
    }
    return Joined(naming.given_folder, below);
}

std::string MessageLines(std::string_view shown_path, std::string_view text) {
    std::string head = "vlm: ";
    if (!shown_path.empty()) {
        head += shown_path;
        head += ": ";
    }
    std::string lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        if (!line.empty()) {
            lines += lines.empty() ? head : std::string("  ");
            lines += line;
            lines += '\n';
        }
        start = end + 1;
    }
    if (lines.empty()) {
        // Nothing to say but the path: "vlm: PATH".
        head.resize(head.size() - (shown_path.empty() ? 1 : 2));
        lines = head + "\n";
    }
    return lines;
}

}  // namespace velmora::cli
