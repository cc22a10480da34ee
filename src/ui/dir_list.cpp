#include "ui/dir_list.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>

#include "run/listing.h"

namespace velmora {

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kDepthRole = Qt::UserRole + 1;
constexpr int kIndentPixels = 10;

// Draws each entry indented by its depth under the root.
class IndentDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem indented = option;
        indented.rect.adjust(Indent(index), 0, 0, 0);
        QStyledItemDelegate::paint(painter, indented, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += Indent(index);
        return size;
    }

  private:
    static int Indent(const QModelIndex& index) {
        return index.data(kDepthRole).toInt() * kIndentPixels;
    }
};

std::string LastComponent(const std::string& path) {
    if (path == "/")
        return path;
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

QByteArray Bytes(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::vector<std::string> PathChain(const std::string& folder) {
    std::vector<std::string> chain{"/"};
    std::string current;
    std::size_t start = 0;
    while (start < folder.size()) {
        std::size_t end = folder.find('/', start);
        if (end == std::string::npos)
            end = folder.size();
        if (end > start) {
            current += "/" + folder.substr(start, end - start);
            chain.push_back(current);
        }
        start = end + 1;
    }
    return chain;
}

DirList::DirList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new IndentDelegate(this));
    setUniformItemSizes(true);
}

void DirList::SetPath(const std::string& folder, bool tolerate_errors) {
    if (folder == path_ && count() > 0)
        return;
    std::vector<std::string> subfolders;
    try {
        subfolders = ListFolderSubfolders(folder);
    } catch (...) {
        if (!tolerate_errors)
            throw;
    }
    Rebuild(folder, subfolders);
}

void DirList::Refresh() {
    Rebuild(path_, ListFolderSubfolders(path_));
}

void DirList::Rebuild(const std::string& folder, const std::vector<std::string>& subfolders) {
    const std::string highlighted = HighlightedPath();
    const QIcon open_icon = FolderIcon(true);
    const QIcon closed_icon = FolderIcon(false);
    const bool keep_highlight = folder == path_;
    path_ = folder;
    subfolders_ = subfolders;

    clear();
    const std::vector<std::string> chain = PathChain(folder);
    int depth = 0;
    for (const std::string& ancestor : chain) {
        auto* item =
            new QListWidgetItem(open_icon, QFile::decodeName(Bytes(LastComponent(ancestor))));
        item->setData(kPathRole, Bytes(ancestor));
        item->setData(kDepthRole, depth++);
        addItem(item);
    }
    open_row_ = count() - 1;
    int highlight_row = open_row_;
    for (const std::string& sub : subfolders_) {
        auto* item = new QListWidgetItem(closed_icon, QFile::decodeName(Bytes(LastComponent(sub))));
        item->setData(kPathRole, Bytes(sub));
        item->setData(kDepthRole, depth);
        addItem(item);
        if (keep_highlight && sub == highlighted)
            highlight_row = count() - 1;
    }
    setCurrentRow(highlight_row);
    scrollToItem(item(highlight_row));
}

const QIcon& DirList::FolderIcon(bool open) {
    QIcon& icon = open ? open_icon_ : closed_icon_;
    if (icon.isNull())
        icon = style()->standardIcon(open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon);
    return icon;
}

void DirList::changeEvent(QEvent* event) {
    if (event->type() == QEvent::StyleChange) {
        open_icon_ = QIcon();
        closed_icon_ = QIcon();
    }
    QListWidget::changeEvent(event);
}

std::string DirList::HighlightedPath() const {
    const QListWidgetItem* highlighted = currentItem();
    if (highlighted == nullptr)
        return path_;
    return highlighted->data(kPathRole).toByteArray().toStdString();
}

void DirList::HighlightOpenFolder() {
    if (open_row_ >= 0)
        setCurrentRow(open_row_);
}

void DirList::RequestOpen() {
    const std::string target = HighlightedPath();
    if (target != path_)
        emit openRequested(Bytes(target));
}

void DirList::mouseReleaseEvent(QMouseEvent* event) {
    QListWidget::mouseReleaseEvent(event);
    RequestOpen();
}

void DirList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        RequestOpen();
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void DirList::focusOutEvent(QFocusEvent* event) {
    QListWidget::focusOutEvent(event);
    RequestOpen();
}

}  // namespace velmora
