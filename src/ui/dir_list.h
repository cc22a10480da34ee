// dirList: the open folder's ancestors, the open folder and its subfolders, one entry
// highlighted. The window opens the highlighted entry on a click, on Enter and when the list
// loses the focus (openRequested); the list itself never changes its folder on its own.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QListWidget>
#include <string>
#include <vector>

namespace velmora {

class DirList : public QListWidget {
    Q_OBJECT
  public:
    explicit DirList(QWidget* parent = nullptr);

    // Opens the folder (an absolute path). Opening the folder that is open changes nothing.
    // Throws PlatformError when its subfolders cannot be listed; the list then stays as it was,
    // unless tolerate_errors is set, when the folder is shown without subfolders.
    void SetPath(const std::string& folder, bool tolerate_errors = false);
    // Reads the open folder's subfolders from the disk again. Throws PlatformError.
    void Refresh();

    const std::string& path() const { return path_; }
    // Full paths of the subfolders shown, in the list's order.
    const std::vector<std::string>& subfolders() const { return subfolders_; }
    // The path of the highlighted entry (the open folder when nothing else is highlighted).
    std::string HighlightedPath() const;
    void HighlightOpenFolder();

  signals:
    // The highlighted entry should be opened (it differs from the open folder).
    void openRequested(const QByteArray& folder);

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void Rebuild(const std::string& folder, const std::vector<std::string>& subfolders);
    void RequestOpen();

    // The style's folder icons, taken once: a walk rebuilds the list for every folder.
    const QIcon& FolderIcon(bool open);

    QIcon open_icon_;
    QIcon closed_icon_;
    std::string path_;
    std::vector<std::string> subfolders_;
    int open_row_ = -1;
};

// The ancestors of an absolute path and the path itself, from the root: "/", "/a", "/a/b".
std::vector<std::string> PathChain(const std::string& folder);

}  // namespace velmora
