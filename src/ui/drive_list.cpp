#include "ui/drive_list.h"

#include <QFile>
#include <QSignalBlocker>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace velmora {

namespace {

constexpr int kDriveRole = Qt::UserRole;

bool IsPseudoFileSystem(const std::string& type) {
    static const std::set<std::string> pseudo = {
        "autofs",          "binfmt_misc", "bpf",      "cgroup",   "cgroup2", "configfs",
        "debugfs",         "devpts",      "devtmpfs", "efivarfs", "fusectl", "hugetlbfs",
        "mqueue",          "nsfs",        "proc",     "pstore",   "ramfs",   "rpc_pipefs",
        "securityfs",      "selinuxfs",   "squashfs", "sysfs",    "tmpfs",   "tracefs",
        "fuse.gvfsd-fuse", "fuse.portal"};
    return pseudo.count(type) != 0;
}

// /proc/mounts writes blanks, tabs, new lines and backslashes in octal (\040 and so on).
std::string Unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(),
                            [](char c) { return c >= '0' && c <= '7'; })) {
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

bool IsUserMountPoint(const std::string& point) {
    if (point == "/home")
        return true;
    for (const char* prefix : {"/home/", "/media/", "/mnt/", "/run/media/"}) {
        if (point.starts_with(prefix) && point.size() > std::string_view(prefix).size())
            return true;
    }
    return false;
}

bool Contains(const std::string& drive, const std::string& path) {
    if (drive == "/")
        return !path.empty() && path[0] == '/';
    return path == drive || (path.starts_with(drive) && path[drive.size()] == '/');
}

}  // namespace

std::vector<std::string> DrivesFromMounts(std::string_view mounts) {
    std::set<std::string> points;
    std::istringstream lines{std::string(mounts)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device, point, type;
        if (!(fields >> device >> point >> type))
            continue;
        point = Unescape(point);
        if (!IsPseudoFileSystem(type) && IsUserMountPoint(point))
            points.insert(point);
    }
    std::vector<std::string> drives{"/"};
    drives.insert(drives.end(), points.begin(), points.end());
    return drives;
}

std::vector<std::string> SystemDrives() {
    std::ifstream in("/proc/mounts");
    const std::string mounts{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> drives;
    for (const std::string& drive : DrivesFromMounts(mounts)) {
        std::error_code error;
        if (drive == "/" || std::filesystem::is_directory(drive, error))
            drives.push_back(drive);
    }
    return drives;
}

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    connect(this, &QComboBox::activated, this,
            [this](int index) { emit drivePicked(itemData(index, kDriveRole).toByteArray()); });
}

void DriveList::SetDrives(const std::vector<std::string>& drives) {
    const QSignalBlocker blocker(this);
    clear();
    for (const std::string& drive : drives)
        addItem(QFile::decodeName(QByteArray::fromStdString(drive)),
                QByteArray::fromStdString(drive));
}

std::string DriveList::DriveOf(const std::string& path) const {
    std::string best;
    for (int i = 0; i < count(); ++i) {
        const std::string drive = itemData(i, kDriveRole).toByteArray().toStdString();
        if (Contains(drive, path) && drive.size() > best.size())
            best = drive;
    }
    return best;
}

std::string DriveList::CurrentDrive() const {
    return currentData(kDriveRole).toByteArray().toStdString();
}

void DriveList::ShowDriveOf(const std::string& path) {
    const std::string drive = DriveOf(path);
    if (drive.empty())
        return;
    current_dirs_[drive] = path;
    const QSignalBlocker blocker(this);
    setCurrentIndex(findData(QByteArray::fromStdString(drive), kDriveRole));
}

std::string DriveList::CurrentDirectoryOn(const std::string& drive) const {
    const auto found = current_dirs_.find(drive);
    return found == current_dirs_.end() ? drive : found->second;
}

}  // namespace velmora
