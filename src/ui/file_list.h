// filList: the ordinary files of a folder that match the mask, with extended multiple selection.
// The names are read with the same rules as the run's own listing.
#pragma once

#include <QListWidget>
#include <functional>
#include <string>
#include <vector>

namespace velmora {

class FileList : public QListWidget {
    Q_OBJECT
  public:
    explicit FileList(QWidget* parent = nullptr);

    // Setting the folder or the pattern that is already set changes nothing, so the rows, the
    // selection and the current file stay; a new one lists the files again. Both throw
    // PlatformError when the folder cannot be listed (the list is then empty).
    void SetFolder(const std::string& folder);
    void SetPattern(const std::string& pattern);
    // Lists the files from the disk again, keeping the selection and the current file of the
    // names that are still there. Throws PlatformError.
    void Refresh();

    const std::string& folder() const { return folder_; }
    const std::string& pattern() const { return pattern_; }
    std::vector<std::string> Names() const;
    std::vector<std::string> SelectedNames() const;
    // The current file: the current row when it is selected, else the first selected row;
    // empty when no row is selected.
    std::string CurrentName() const;
    static std::string NameOf(const QListWidgetItem* item);

    // The tooltip of a row names the file's table: the source reads the file of that name (in
    // the list's folder) when the tooltip is asked for, so it is what the file holds then.
    using ToolTipSource =
        std::function<QString(const std::string& folder, const std::string& name)>;
    void SetToolTipSource(ToolTipSource source) { tool_tip_source_ = std::move(source); }
    QString ToolTipOf(int row) const;

  protected:
    bool viewportEvent(QEvent* event) override;

  private:
    ToolTipSource tool_tip_source_;
    std::string folder_;
    std::string pattern_;
};

}  // namespace velmora
