#include "platform/forms/list_box.h"

#include "platform/files/native_path.h"

#include <QAbstractListModel>
#include <QEvent>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace kelvane::forms {

// The entries of a ListBox as they were added; the view is given their readable form.
class ListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(items_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= items_.size())
            return {};
        if (role == Qt::DisplayRole)
            return files::DisplayPath(items_[index.row()]);
        if (role == Qt::EditRole)
            return items_[index.row()];
        return {};
    }

    const QStringList& items() const { return items_; }
    void insert(int row, const QStringList& texts) {
        if (texts.isEmpty())
            return;
        beginInsertRows({}, row, row + int(texts.size()) - 1);
        if (row == items_.size()) {
            items_.append(texts);
        } else {
            QStringList moved = items_.mid(row);
            items_.resize(row);
            items_ += texts;
            items_ += moved;
        }
        endInsertRows();
    }
    void remove(int row) {
        beginRemoveRows({}, row, row);
        items_.removeAt(row);
        endRemoveRows();
    }
    void set(int row, const QString& text) {
        items_[row] = text;
        emit dataChanged(index(row), index(row));
    }
    void clear() {
        beginResetModel();
        items_.clear();
        endResetModel();
    }

private:
    QStringList items_;
};

// The view of a ListBox: sideways scrolling follows the extent the caller set, and in single-select
// mode a click can only select an entry (Ctrl-click does not deselect, a click below the last entry
// changes nothing).
class ListView : public QListView {
public:
    explicit ListView(QWidget* parent) : QListView(parent) {}

    void setExtent(int pixels) {
        extent_ = std::max(0, pixels);
        updateGeometries();
        scheduleDelayedItemsLayout(); // the rows' width follows the extent
    }
    int extent() const { return extent_; }
    // How wide every row is: the extent, or the viewport's width with a vertical scroll bar beside
    // it, whichever is more. Whether that bar is shown or not, the view then scrolls sideways exactly
    // as far as the extent says, so the two never disagree (which would show and hide the sideways
    // bar in turn, without end).
    int rowWidth() const {
        return std::max(extent_, maximumViewportSize().width() -
                                     style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
    }

    std::function<void()> onDoubleClick;

protected:
    // Raised from the event itself: a left double-click on an entry, however the press before it went.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        QListView::mouseDoubleClickEvent(event);
        if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid() &&
            onDoubleClick)
            onDoubleClick();
    }

    void updateGeometries() override {
        QListView::updateGeometries();
        const int page = viewport()->width();
        horizontalScrollBar()->setRange(0, std::max(0, extent_ - page));
        horizontalScrollBar()->setPageStep(std::max(1, page));
    }

    // A new width of the list lays the rows out again (they are as wide as rowWidth says).
    void resizeEvent(QResizeEvent* event) override {
        QListView::resizeEvent(event);
        if (rowWidth() != laidOutRowWidth_) {
            laidOutRowWidth_ = rowWidth();
            scheduleDelayedItemsLayout();
        }
    }

    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override {
        if (selectionMode() != SingleSelection)
            return QListView::selectionCommand(index, event);
        if (!index.isValid())
            return QItemSelectionModel::NoUpdate;
        return QItemSelectionModel::ClearAndSelect;
    }

private:
    int extent_ = 0;
    int laidOutRowWidth_ = -1;
};

namespace {

// Every entry is one line of text in the list's font, so every row has the first one's height and
// the width ListView::rowWidth gives, and no entry is cut short. The view then lays out 20,000
// entries at once instead of measuring each one's text.
class RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(ListView* view) : QStyledItemDelegate(view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {view_->rowWidth(), QStyledItemDelegate::sizeHint(option, index).height()};
    }

private:
    ListView* view_;
};

// Holds a flag for the length of a scope, so that changes the list makes to its own view are not
// taken for the user's.
class Guard {
public:
    explicit Guard(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~Guard() { flag_ = old_; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    bool& flag_;
    bool old_;
};

} // namespace

ListBox::ListBox(QWidget* parent) : QWidget(parent), model_(new ListModel(this)), view_(new ListView(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    view_->setModel(model_);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setDragDropMode(QAbstractItemView::NoDragDrop);
    view_->setTextElideMode(Qt::ElideNone);
    view_->setWordWrap(false);
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setUniformItemSizes(true);
    view_->setItemDelegate(new RowDelegate(view_));
    setFocusProxy(view_);

    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (!syncing_)
                    onUserCurrentChanged(current.isValid() ? current.row() : -1);
            });
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!syncing_)
            onUserSelectionChanged();
    });
    view_->onDoubleClick = [this] {
        emit DblClick();
    };
}

ListBox::~ListBox() = default;

void ListBox::changeEvent(QEvent* event) {
    // A style sheet on the window stops fonts propagating to children: the view is given the font
    // itself, so a list box scaled with the window draws its entries at the scaled size.
    if (event->type() == QEvent::FontChange)
        view_->setFont(font());
    QWidget::changeEvent(event);
}

QListView* ListBox::view() const {
    return view_;
}

int ListBox::ListCount() const {
    return model_->rowCount();
}

QString ListBox::List(int index) const {
    if (index < 0 || index >= ListCount())
        return {};
    return model_->items()[index];
}

bool ListBox::setList(int index, const QString& text) {
    if (index < 0 || index >= ListCount())
        return false;
    Guard guard(syncing_);
    model_->set(index, text);
    ++rewrites_;
    return true;
}

QStringList ListBox::items() const {
    return model_->items();
}

bool ListBox::AddItem(const QString& text, int index) {
    const int count = ListCount();
    if (index == -1)
        index = count;
    if (index < 0 || index > count)
        return false;
    if (index < count)
        ++rewrites_;
    {
        Guard guard(syncing_);
        model_->insert(index, {text});
    }
    if (listIndex_ >= index)
        ++listIndex_;
    syncView();
    return true;
}

void ListBox::AddItems(const QStringList& texts) {
    if (texts.isEmpty())
        return;
    {
        Guard guard(syncing_);
        model_->insert(ListCount(), texts);
    }
    syncView();
}

bool ListBox::RemoveItem(int index) {
    if (index < 0 || index >= ListCount())
        return false;
    {
        Guard guard(syncing_);
        model_->remove(index);
    }
    ++rewrites_;
    if (listIndex_ == index)
        listIndex_ = -1;
    else if (listIndex_ > index)
        --listIndex_;
    syncView();
    return true;
}

void ListBox::Clear() {
    {
        Guard guard(syncing_);
        model_->clear();
    }
    ++rewrites_;
    listIndex_ = -1;
    syncView();
}

bool ListBox::setListIndex(int index) {
    if (index < -1 || index >= ListCount())
        return false;
    listIndex_ = index;
    syncView();
    emit Click();
    return true;
}

void ListBox::setMultiSelect(bool on) {
    if (on == multiSelect_)
        return;
    multiSelect_ = on;
    {
        Guard guard(syncing_);
        view_->setSelectionMode(on ? QAbstractItemView::ExtendedSelection
                                   : QAbstractItemView::SingleSelection);
    }
    syncView();
}

bool ListBox::Selected(int index) const {
    if (index < 0 || index >= ListCount())
        return false;
    if (!multiSelect_)
        return index == listIndex_;
    return view_->selectionModel()->isSelected(model_->index(index));
}

bool ListBox::setSelected(int index, bool on) {
    if (index < 0 || index >= ListCount())
        return false;
    if (!multiSelect_) {
        if (on)
            listIndex_ = index;
        else if (index == listIndex_)
            listIndex_ = -1;
        syncView();
        return true;
    }
    Guard guard(syncing_);
    view_->selectionModel()->select(model_->index(index),
                                    on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    return true;
}

void ListBox::setHorizontalExtent(int pixels) {
    view_->setExtent(pixels);
}

int ListBox::HorizontalExtent() const {
    return view_->extent();
}

void ListBox::syncView() {
    Guard guard(syncing_);
    QItemSelectionModel* selection = view_->selectionModel();
    const QModelIndex current = listIndex_ >= 0 ? model_->index(listIndex_) : QModelIndex();
    if (multiSelect_) {
        selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        return;
    }
    if (current.isValid()) {
        selection->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
        view_->scrollTo(current);
    } else {
        selection->clear();
    }
}

void ListBox::onUserCurrentChanged(int row) {
    listIndex_ = row;
    if (!multiSelect_)
        emit Click();
}

void ListBox::onUserSelectionChanged() {
    if (multiSelect_)
        emit Click();
}

} // namespace kelvane::forms
