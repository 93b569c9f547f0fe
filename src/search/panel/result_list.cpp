#include "search/panel/result_list.h"

#include "platform/files/native_path.h"

#include <QCollator>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kelvane::search {

namespace {

const std::array<QString, 5> kHeadings = {QStringLiteral("Filename"), QStringLiteral("Artist"),
                                          QStringLiteral("Title"), QStringLiteral("Path"),
                                          QStringLiteral("File Size")};
constexpr int kSizeColumn = 4;

// A size text with every digit as the font's widest: no size of as many characters is drawn wider,
// whether the face sets its digits at one width or not.
QString WidestDigits(QString text, const QFontMetrics& metrics) {
    QChar widest = QLatin1Char('0');
    for (char d = '1'; d <= '9'; ++d)
        if (metrics.horizontalAdvance(QLatin1Char(d)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(d);
    for (QChar& c : text)
        if (c.isDigit())
            c = widest;
    return text;
}

// ImageList1's one picture: an amber note.
QIcon NotePicture() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor amber(255, 176, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(amber);
    p.drawEllipse(QRectF(2, 10, 6, 5));
    p.drawEllipse(QRectF(9, 8, 6, 5));
    p.setPen(QPen(amber, 1.5));
    p.drawLine(QPointF(7.5, 12), QPointF(7.5, 2));
    p.drawLine(QPointF(14.5, 10), QPointF(14.5, 1));
    p.setPen(QPen(amber, 2.5));
    p.drawLine(QPointF(7.5, 2.5), QPointF(14.5, 1.5));
    return QIcon(pixmap);
}

} // namespace

std::vector<ResultRow> ResultRows(const SearchOutcome& outcome) {
    std::vector<ResultRow> rows;
    rows.reserve(outcome.SearchResults.size());
    QString folder, shownFolder; // results come folder by folder
    for (std::size_t i = 0; i < outcome.SearchResults.size(); ++i) {
        const SearchResult& r = outcome.SearchResults[i];
        const QString& name = outcome.FoundNames[qsizetype(i)];
        if (r.FolderPath != folder) {
            folder = r.FolderPath;
            shownFolder = files::DisplayPath(folder);
        }
        rows.push_back({{files::DisplayPath(name), r.Artist, r.Title, shownFolder, SizeText(r.Size)},
                        r.FolderPath + name});
    }
    return rows;
}

ResultModel::ResultModel(QObject* parent) : QAbstractTableModel(parent), note_(NotePicture()) {}

void ResultModel::setRows(std::vector<ResultRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int ResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kHeadings.size());
}

QVariant ResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return rows_[std::size_t(index.row())].text[std::size_t(index.column())];
    if (role == Qt::DecorationRole && index.column() == 0)
        return note_;
    return {};
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return kHeadings[std::size_t(section)];
    return {};
}

void ResultModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columnCount() || rows_.size() < 2)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Folded first: in the C locale the collator compares code points and would set capitals apart.
    const QCollator collator;
    std::vector<QCollatorSortKey> keys;
    keys.reserve(rows_.size());
    for (const ResultRow& r : rows_)
        keys.push_back(collator.sortKey(r.text[std::size_t(column)].toCaseFolded()));
    std::vector<int> permutation(rows_.size());
    std::iota(permutation.begin(), permutation.end(), 0);
    std::stable_sort(permutation.begin(), permutation.end(), [&](int a, int b) {
        const int c = keys[std::size_t(a)].compare(keys[std::size_t(b)]);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    std::vector<ResultRow> sorted;
    sorted.reserve(rows_.size());
    std::vector<int> newRow(rows_.size());
    for (std::size_t to = 0; to < permutation.size(); ++to) {
        sorted.push_back(std::move(rows_[std::size_t(permutation[to])]));
        newRow[std::size_t(permutation[to])] = static_cast<int>(to);
    }
    rows_ = std::move(sorted);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before)
        after.append(index(newRow[std::size_t(i.row())], i.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

ResultList::ResultList(QWidget* parent) : QTreeView(parent), model_(new ResultModel(this)) {
    setModel(model_);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setIconSize(QSize(16, 16));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::black);
    palette.setColor(QPalette::Text, Qt::white);
    setPalette(palette);
    QHeaderView* heading = header();
    heading->setStretchLastSection(false);
    heading->setSectionsClickable(true);
    heading->setSectionsMovable(false);
    heading->setSortIndicatorShown(false);
    connect(heading, &QHeaderView::sectionClicked, this, &ResultList::ColumnClick);
    fitColumns();
}

void ResultList::setRows(std::vector<ResultRow> rows) {
    // Sizes differ only in their digits: the longest text is the widest once its digits are.
    widestSize_.clear();
    for (const ResultRow& r : rows)
        if (r.text[kSizeColumn].size() > widestSize_.size())
            widestSize_ = r.text[kSizeColumn];
    model_->setRows(std::move(rows));
    if (sorted_)
        applySort();
    fitColumns();
}

void ResultList::clear() {
    model_->clear();
}

int ResultList::rowCount() const {
    return model_->rowCount();
}

int ResultList::selectedRow() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ResultList::selectRow(int index) {
    if (index < 0 || index >= rowCount()) {
        clearSelection();
        return;
    }
    setCurrentIndex(model_->index(index, 0));
}

void ResultList::setSort(int key, Qt::SortOrder order, bool sorted) {
    sortKey_ = key;
    sortOrder_ = order;
    sorted_ = sorted;
    const bool marked = header()->isSortIndicatorShown();
    header()->setSortIndicatorShown(sorted);
    if (sorted)
        applySort();
    if (marked != sorted)
        fitColumns(); // a heading with its sort mark is wider
}

void ResultList::applySort() {
    header()->setSortIndicator(sortKey_, sortOrder_);
    model_->sort(sortKey_, sortOrder_);
}

void ResultList::fitColumns() {
    QHeaderView* heading = header();
    int sizeWidth = heading->sectionSizeHint(kSizeColumn);
    if (!widestSize_.isEmpty()) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.features |= QStyleOptionViewItem::HasDisplay;
        option.text = WidestDigits(widestSize_, option.fontMetrics);
        sizeWidth = std::max(
            sizeWidth, style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width());
    }
    // The other columns' edges are scaled, not their widths, so that together they fill the rest.
    const int rest = std::max(0, viewport()->width() - sizeWidth);
    const int shared = std::accumulate(kColumnTwips.begin(), kColumnTwips.begin() + kSizeColumn, 0);
    int twips = 0, left = 0;
    for (int c = 0; c < kSizeColumn; ++c) {
        twips += kColumnTwips[std::size_t(c)];
        const int right = static_cast<int>(std::nearbyint(double(rest) * twips / shared));
        heading->resizeSection(c, right - left);
        left = right;
    }
    heading->resizeSection(kSizeColumn, sizeWidth);
}

void ResultList::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    fitColumns();
}

void ResultList::changeEvent(QEvent* event) {
    QTreeView::changeEvent(event);
    if (event->type() != QEvent::FontChange)
        return;
    // The window's style sheet stops fonts propagating: the headings are given the rows' font.
    header()->setFont(font());
    fitColumns();
}

void ResultList::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit DblClick();
}

} // namespace kelvane::search
