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
#pragma once

#include "search/core/music_search.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QTreeView>

#include <array>

#include <vector>

namespace kelvane::search {

struct ResultRow {
    std::array<QString, 5> text; // as shown, in column order
    QString path;                // the full path, as the program carries paths
};

// The rows for a search's results, in walk order.
std::vector<ResultRow> ResultRows(const SearchOutcome& outcome);

class ResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultModel(QObject* parent = nullptr);

    void setRows(std::vector<ResultRow> rows);
    void clear() { setRows({}); }
    const ResultRow& row(int index) const { return rows_[std::size_t(index)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Moves whole rows; the selection stays on the row it was on.
    void sort(int column, Qt::SortOrder order) override;

private:
    std::vector<ResultRow> rows_;
    QIcon note_;
};

class ResultList : public QTreeView {
    Q_OBJECT
public:
    explicit ResultList(QWidget* parent = nullptr);

    // Replaces every row at once; when sorting is on they come in its order.
    void setRows(std::vector<ResultRow> rows);
    void clear();
    int rowCount() const;
    const ResultRow& row(int index) const { return model_->row(index); }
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
