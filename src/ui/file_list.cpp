#include "ui/file_list.h"

#include <QFile>
#include <QHelpEvent>
#include <QToolTip>
#include <set>

#include "run/listing.h"

namespace velmora {

namespace {

constexpr int kNameRole = Qt::UserRole;

}  // namespace

FileList::FileList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
}

std::string FileList::NameOf(const QListWidgetItem* item) {
    return item == nullptr ? std::string() : item->data(kNameRole).toByteArray().toStdString();
}

void FileList::SetFolder(const std::string& folder) {
    if (folder == folder_)
        return;
    folder_ = folder;
    clear();
    Refresh();
}

void FileList::SetPattern(const std::string& pattern) {
    if (pattern == pattern_)
        return;
    pattern_ = pattern;
    clear();
    Refresh();
}

void FileList::Refresh() {
    std::set<std::string> selected;
    for (const QListWidgetItem* item : selectedItems())
        selected.insert(NameOf(item));
    const std::string current = NameOf(currentItem());

    std::vector<std::string> names;
    try {
        if (!folder_.empty())
            names = ListFolderFiles(folder_, pattern_);
    } catch (...) {
        clear();
        throw;
    }

    clear();
    QListWidgetItem* current_item = nullptr;
    for (const std::string& name : names) {
        auto* item = new QListWidgetItem(QFile::decodeName(QByteArray::fromStdString(name)));
        item->setData(kNameRole, QByteArray::fromStdString(name));
        addItem(item);
        if (selected.count(name) != 0)
            item->setSelected(true);
        if (name == current)
            current_item = item;
    }
    if (current_item != nullptr)
        selectionModel()->setCurrentIndex(indexFromItem(current_item),
                                          QItemSelectionModel::NoUpdate);
}

QString FileList::ToolTipOf(int row) const {
    const QListWidgetItem* row_item = item(row);
    if (row_item == nullptr || !tool_tip_source_)
        return {};
    return tool_tip_source_(folder_, NameOf(row_item));
}

bool FileList::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip && tool_tip_source_) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QListWidgetItem* at = itemAt(help->pos());
        const QString text = at == nullptr ? QString() : ToolTipOf(row(at));
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport(), visualItemRect(at));
        return true;
    }
    return QListWidget::viewportEvent(event);
}

std::vector<std::string> FileList::Names() const {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count()));
    for (int row = 0; row < count(); ++row)
        names.push_back(NameOf(item(row)));
    return names;
}

std::vector<std::string> FileList::SelectedNames() const {
    std::vector<std::string> names;
    for (int row = 0; row < count(); ++row) {
        if (item(row)->isSelected())
            names.push_back(NameOf(item(row)));
    }
    return names;
}

std::string FileList::CurrentName() const {
    const QListWidgetItem* current = currentItem();
    if (current != nullptr && current->isSelected())
        return NameOf(current);
    for (int row = 0; row < count(); ++row) {
        if (item(row)->isSelected())
            return NameOf(item(row));
    }
    return {};
}

}  // namespace velmora
