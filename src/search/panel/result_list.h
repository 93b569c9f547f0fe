// The search's result list LstV1: five columns ("Filename", "Artist", "Title", "Path",
// "File Size"), one row per found file with the note picture of ImageList1, white on black. The
// columns fill the list's visible width, whatever the window's size: "File Size" is as wide as its
// heading and its widest size, the other four share the rest in the proportions of their design
// widths. A column the user drags keeps its width until the list is resized, refilled or first
// sorted. The headings are drawn in the rows' font.
//
// Each row is one record, so a sort moves whole rows and a row always describes one file. Sorting
// compares the column's text the way the user reads it (the locale's order, letter case ignored), so
// sizes sort as text ("10.00 MB" before "4.77 MB"); rows whose texts are equal keep their order. The
// sort state (column, order, on or off) is the list's and is changed only by its owner.
//
// A drive-wide search can find a few hundred thousand files. The rows are the search's results
// themselves, held once and shared, and each text is made only when it is shown. Comparing texts in
// the locale's order is slow (a collation key per text), so each column's order is worked out once,
// off the UI thread, as a number per row: a heading click then sorts numbers.
#pragma once

#include "search/core/music_search.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QTreeView>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace kelvane::search {

inline constexpr int kResultColumns = 5;

// A search's results as the list shows them: the outcome in walk order and, for each column, each
// result's place in that column's ascending order, equal texts sharing a place. Made once for a
// search (the places take a collation key for every distinct text: on the search's thread), then
// only read.
class ResultTable {
public:
    explicit ResultTable(SearchOutcome outcome);

    const SearchOutcome& outcome() const { return outcome_; }
    // The outcome of results, an empty one for none.
    static const SearchOutcome& OutcomeOf(const ResultTable* results);
    int size() const { return static_cast<int>(outcome_.SearchResults.size()); }
    // What a column shows for a result.
    QString text(int result, int column) const;
    // Whether two results show the same text in a column, known without making it: the same string
    // (a folder's files share their folder's), the same size.
    bool sameText(int a, int b, int column) const;
    // The result's full path, as the program carries paths.
    QString path(int result) const;
    const std::vector<std::uint32_t>& places(int column) const { return places_[std::size_t(column)]; }
    // The places of a column run from 0 to this, less one.
    std::uint32_t distinctTexts(int column) const { return distinct_[std::size_t(column)]; }

private:
    SearchOutcome outcome_;
    std::array<std::vector<std::uint32_t>, kResultColumns> places_;
    std::array<std::uint32_t, kResultColumns> distinct_{};
};

class ResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultModel(QObject* parent = nullptr);

    // Every row at once, in walk order; null for none.
    void setResults(std::shared_ptr<const ResultTable> results);
    void clear() { setResults(nullptr); }
    // The result a row shows.
    int resultAt(int row) const { return static_cast<int>(order_[std::size_t(row)]); }
    const ResultTable* results() const { return results_.get(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Moves whole rows; the selection stays on the row it was on.
    void sort(int column, Qt::SortOrder order) override;

private:
    std::shared_ptr<const ResultTable> results_;
    std::vector<std::uint32_t> order_; // the result each row shows
    QIcon note_;
};

class ResultList : public QTreeView {
    Q_OBJECT
public:
    explicit ResultList(QWidget* parent = nullptr);

    // Replaces every row at once; when sorting is on they come in its order.
    void setResults(std::shared_ptr<const ResultTable> results);
    void clear();
    int rowCount() const;
    // What a row shows in a column, and the full path of its file.
    QString text(int row, int column) const;
    QString path(int row) const;
    // The selected row, -1 for none.
    int selectedRow() const;
    void selectRow(int index);

    // The sort state; setting it sorts when sorting is on.
    int SortKey() const { return sortKey_; }
    Qt::SortOrder SortOrder() const { return sortOrder_; }
    bool Sorted() const { return sorted_; }
    void setSort(int key, Qt::SortOrder order, bool sorted);

    // The columns' design widths in twips; the list's width is shared out in their proportions.
    static constexpr std::array<int, 5> kColumnTwips = {3000, 2500, 2500, 5000, 1000};

signals:
    void ColumnClick(int column); // the heading clicked, counted from 0
    void DblClick();              // a double-click anywhere in the list

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override; // the viewport's, as for every scroll area
    void changeEvent(QEvent* event) override;

private:
    void applySort();
    void fitColumns();

    ResultModel* model_;
    int sortKey_ = 0;
    // Before the first heading click the order is descending, so the first click sorts ascending.
    Qt::SortOrder sortOrder_ = Qt::DescendingOrder;
    bool sorted_ = false;
    QString widestSize_; // the longest "File Size" text of the rows
};

} // namespace kelvane::search
