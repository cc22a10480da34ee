// drvList: the mounted file systems a user picks from, the root first. Each drive remembers the
// folder last opened on it, as its current directory.
#pragma once

#include <QComboBox>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The drives in the text of /proc/mounts: "/" first, then the real (not pseudo) file systems
// mounted at /home, or under /home, /media, /mnt or /run/media, in name order.
std::vector<std::string> DrivesFromMounts(std::string_view mounts);

// The drives of this system whose mount point is a folder.
std::vector<std::string> SystemDrives();

class DriveList : public QComboBox {
    Q_OBJECT
  public:
    explicit DriveList(QWidget* parent = nullptr);

    void SetDrives(const std::vector<std::string>& drives);
    // The drive a path lies on: the longest drive that contains it.
    std::string DriveOf(const std::string& path) const;
    std::string CurrentDrive() const;
    // Shows the drive of the path, without running the drive rule, and remembers the path as
    // that drive's current directory.
    void ShowDriveOf(const std::string& path);
    // The folder last opened on the drive, or its root.
    std::string CurrentDirectoryOn(const std::string& drive) const;

  signals:
    // The user picked a drive.
    void drivePicked(const QByteArray& drive);

  private:
    std::map<std::string, std::string> current_dirs_;
};

}  // namespace velmora
