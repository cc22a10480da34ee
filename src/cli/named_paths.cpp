#include "cli/named_paths.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include <sys/stat.h>

#include "base/shown_path.h"

namespace velmora::cli {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> RealFolder(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    std::error_code error;
    const fs::path real = fs::canonical(path, error);
    if (error)
        return std::nullopt;
    return real.string();
}

// One NAME: the real folder it stands in and the bare name there, or a folder as a whole.
struct Named {
    std::string folder;
    std::string name;   // empty for a folder named as a whole
    bool bare = false;  // given without a folder
    std::string error;
};

Named Classify(const std::string& start_folder, const std::string& given) {
    Named named;
    if (!IsPathName(given)) {
        named.folder = start_folder;
        named.name = given;
        named.bare = true;
        return named;
    }
    const fs::path path = fs::path(start_folder) / given;  // an absolute NAME stays as it is
    if (std::optional<std::string> folder = RealFolder(path)) {
        named.folder = *folder;
        return named;
    }
    const fs::path file_name = path.filename();
    if (file_name.empty()) {
        named.error = "'" + ShownPath(given) + "' nije ni datoteka ni mapa";
        return named;
    }
    std::optional<std::string> folder = RealFolder(path.parent_path());
    if (!folder) {
        named.error = "mapa datoteke '" + ShownPath(given) + "' ne postoji";
        return named;
    }
    named.folder = *folder;
    named.name = file_name.string();
    return named;
}

struct Group {
    FolderRun run;
    bool whole = false;
    bool has_bare = false;
    bool has_path = false;
    std::string first_given;
};

bool Inside(const std::string& folder, const std::string& outer) {
    return folder.size() > outer.size() && folder.starts_with(outer) &&
           (outer.ends_with('/') || folder[outer.size()] == '/');
}

std::string Twice(const std::string& a, const std::string& b) {
    return "'" + ShownPath(a) + "' i '" + ShownPath(b) +
           "' obuhvaćaju iste datoteke; svaka se mijenja samo jednom";
}

}  // namespace

bool IsPathName(const std::string& name) {
    return name == "." || name == ".." || name.find('/') != std::string::npos;
}

RunPlan PlanRuns(const std::string& start_folder, const std::vector<std::string>& names,
                 bool recursive) {
    RunPlan plan;
    if (std::none_of(names.begin(), names.end(), IsPathName)) {
        plan.runs.push_back({start_folder, names, recursive, names, std::nullopt});
        return plan;
    }
    std::vector<Group> groups;
    for (const std::string& given : names) {
        const Named named = Classify(start_folder, given);
        if (!named.error.empty()) {
            plan.error = named.error;
            return plan;
        }
        auto found = std::find_if(groups.begin(), groups.end(),
                                  [&](const Group& g) { return g.run.folder == named.folder; });
        if (found == groups.end()) {
            Group group;
            group.run.folder = named.folder;
            group.whole = named.name.empty();
            group.first_given = given;
            if (named.name.empty())
                group.run.given_folder = given;
            else if (!named.bare)
                group.run.given_folder = fs::path(given).parent_path().string();
            groups.push_back(group);
            found = groups.end() - 1;
        } else if (found->whole || named.name.empty()) {
            plan.error = Twice(found->first_given, given);
            return plan;
        }
        Group& group = *found;
        if (named.name.empty())
            continue;
        if (std::find(group.run.names.begin(), group.run.names.end(), named.name) !=
            group.run.names.end()) {
            plan.error = "datoteka '" + ShownPath(given) + "' navedena je dvaput";
            return plan;
        }
        group.run.names.push_back(named.name);
        group.run.given_names.push_back(given);
        (named.bare ? group.has_bare : group.has_path) = true;
        // Under -R a bare name stands for the name in every subfolder, a path for one file.
        if (recursive && group.has_bare && group.has_path) {
            plan.error = "uz -R '" + ShownPath(given) + "' i '" + ShownPath(group.first_given) +
                         "' ne idu zajedno (samo ime vrijedi u svim podmapama, put samo za tu "
                         "datoteku)";
            return plan;
        }
    }
    for (Group& group : groups)
        group.run.include_subfolders = recursive && (group.whole || group.has_bare);
    for (const Group& outer : groups) {
        if (!outer.run.include_subfolders)
            continue;
        for (const Group& inner : groups) {
            if (Inside(inner.run.folder, outer.run.folder)) {
                plan.error = Twice(outer.first_given, inner.first_given);
                return plan;
            }
        }
    }
    for (Group& group : groups)
        plan.runs.push_back(std::move(group.run));
    return plan;
}

}  // namespace velmora::cli
