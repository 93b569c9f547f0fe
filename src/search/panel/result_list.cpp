// The result list, its model over a search's results, and the places that sort each column.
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

// The distinct texts of a column: each result's text numbered, the same number for the same text,
// without holding the texts (a column of file names would take as much memory again). An open
// table of the numbers by the texts' hashes; a text is made again only when two hashes agree.
class DistinctTexts {
public:
    DistinctTexts(const ResultTable& table, int column) : table_(table), column_(column) {
        std::size_t capacity = 16;
        while (capacity < 2 * std::size_t(table.size()))
            capacity *= 2;
        slots_.assign(capacity, 0);
    }

    // The number of a result's text, and whether it is new.
    std::pair<std::uint32_t, bool> number(std::uint32_t result, const QString& text) {
        const std::uint32_t hash = std::uint32_t(qHash(text));
        for (std::size_t at = hash & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
            if (slots_[at] == 0) {
                slots_[at] = std::uint32_t(hashes_.size() + 1);
                hashes_.push_back(hash);
                firstResult_.push_back(result);
                return {slots_[at] - 1, true};
            }
            const std::uint32_t n = slots_[at] - 1;
            if (hashes_[n] == hash && table_.text(int(firstResult_[n]), column_) == text)
                return {n, false};
        }
    }

private:
    const ResultTable& table_;
    const int column_;
    std::vector<std::uint32_t> slots_;                // a text's number + 1; 0 for none
    std::vector<std::uint32_t> hashes_, firstResult_; // of each number
};

// Each result's place in a column's ascending order. Each distinct text gets a collation key of its
// case fold (in the C locale the collator compares code points and would set capitals apart); the
// keys are sorted, and equal keys take one place.
std::uint32_t Places(const ResultTable& table, int column, std::vector<std::uint32_t>& places) {
    const QCollator collator;
    const auto count = std::size_t(table.size());
    std::vector<QCollatorSortKey> keys;
    places.resize(count); // the key of each result, until it becomes its place
    {
        DistinctTexts distinct(table, column);
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0 && table.sameText(int(i) - 1, int(i), column)) {
                places[i] = places[i - 1];
                continue;
            }
            const QString text = table.text(int(i), column);
            const auto [number, isNew] = distinct.number(std::uint32_t(i), text);
            if (isNew)
                keys.push_back(collator.sortKey(text.toCaseFolded()));
            places[i] = number;
        }
    }
    std::vector<std::uint32_t> byKey(keys.size());
    std::iota(byKey.begin(), byKey.end(), 0u);
    std::sort(byKey.begin(), byKey.end(),
              [&](std::uint32_t a, std::uint32_t b) { return keys[a].compare(keys[b]) < 0; });
    std::vector<std::uint32_t> placeOfKey(keys.size());
    std::uint32_t place = 0;
    for (std::size_t k = 0; k < byKey.size(); ++k) {
        if (k > 0 && keys[byKey[k - 1]].compare(keys[byKey[k]]) != 0)
            ++place;
        placeOfKey[byKey[k]] = place;
    }
    for (std::uint32_t& p : places)
        p = placeOfKey[p];
    return keys.empty() ? 0 : place + 1;
}

} // namespace

ResultTable::ResultTable(SearchOutcome outcome) : outcome_(std::move(outcome)) {
    for (int c = 0; c < kResultColumns; ++c)
        distinct_[std::size_t(c)] = Places(*this, c, places_[std::size_t(c)]);
}

const SearchOutcome& ResultTable::OutcomeOf(const ResultTable* results) {
    static const SearchOutcome none;
    return results ? results->outcome_ : none;
}

QString ResultTable::text(int result, int column) const {
    const SearchResult& r = outcome_.SearchResults[std::size_t(result)];
    switch (column) {
    case 0:
        return files::DisplayPath(outcome_.FoundNames[result]);
    case 1:
        return r.Artist;
    case 2:
        return r.Title;
    case 3:
        return files::DisplayPath(r.FolderPath);
    default:
        return SizeText(r.Size);
    }
}

bool ResultTable::sameText(int a, int b, int column) const {
    const SearchResult& first = outcome_.SearchResults[std::size_t(a)];
    const SearchResult& second = outcome_.SearchResults[std::size_t(b)];
    const auto same = [](const QString& x, const QString& y) {
        return x.constData() == y.constData();
    };
    switch (column) {
    case 0:
        return same(outcome_.FoundNames[a], outcome_.FoundNames[b]);
    case 1:
        return same(first.Artist, second.Artist);
    case 2:
        return same(first.Title, second.Title);
    case 3:
        return same(first.FolderPath, second.FolderPath);
    default:
        return first.Size == second.Size;
    }
}

QString ResultTable::path(int result) const {
    return outcome_.SearchResults[std::size_t(result)].FolderPath + outcome_.FoundNames[result];
}

ResultModel::ResultModel(QObject* parent) : QAbstractTableModel(parent), note_(NotePicture()) {}

void ResultModel::setResults(std::shared_ptr<const ResultTable> results) {
    beginResetModel();
    results_ = std::move(results);
    order_.resize(results_ ? std::size_t(results_->size()) : 0);
    order_.shrink_to_fit();
    std::iota(order_.begin(), order_.end(), 0u);
    endResetModel();
}

int ResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int ResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kResultColumns;
}

QVariant ResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return results_->text(resultAt(index.row()), index.column());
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
    if (column < 0 || column >= columnCount() || order_.size() < 2)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // A counting sort by the column's places, taking the rows as they stand, so that rows of equal
    // texts keep their order.
    const std::vector<std::uint32_t>& places = results_->places(column);
    const std::uint32_t distinct = results_->distinctTexts(column);
    const auto bucket = [&](std::uint32_t result) {
        const std::uint32_t p = places[result];
        return order == Qt::AscendingOrder ? p : distinct - 1 - p;
    };
    std::vector<std::uint32_t> next(std::size_t(distinct) + 1, 0);
    for (const std::uint32_t result : order_)
        ++next[bucket(result) + 1];
    std::partial_sum(next.begin(), next.end(), next.begin());
    std::vector<std::uint32_t> sorted(order_.size());
    std::vector<std::uint32_t> rowOf(order_.size()); // each result's new row
    for (const std::uint32_t result : order_) {
        const std::uint32_t to = next[bucket(result)]++;
        sorted[to] = result;
        rowOf[result] = to;
    }
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before)
        after.append(index(int(rowOf[order_[std::size_t(i.row())]]), i.column()));
    order_ = std::move(sorted);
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

void ResultList::setResults(std::shared_ptr<const ResultTable> results) {
    // Sizes differ only in their digits: the largest size's text is the widest once its digits are.
    widestSize_.clear();
    if (results && results->size() > 0) {
        const auto& found = results->outcome().SearchResults;
        const auto largest = std::max_element(found.begin(), found.end(),
                                              [](const auto& a, const auto& b) { return a.Size < b.Size; });
        widestSize_ = SizeText(largest->Size);
    }
    model_->setResults(std::move(results));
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

QString ResultList::text(int row, int column) const {
    return model_->results()->text(model_->resultAt(row), column);
}

QString ResultList::path(int row) const {
    return model_->results()->path(model_->resultAt(row));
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
