// The forms list box: a list of text entries with 0-based positions and no sorting. It keeps the
// classic control's rules, which differ from QListWidget's:
// - setting the selected position from code (setListIndex) raises Click at once, exactly as a user's
//   click does, also when the position does not change;
// - removing the selected entry leaves no selection (ListIndex -1) instead of moving it to a
//   neighbour; removing or inserting other entries keeps the same entry selected;
// - the horizontal scroll extent is a width in pixels set by the caller, not the widest entry;
// - the entries are drawn in the list box's own font (setFont), also under a style sheet.
// The list keeps its own model, so the selection follows these rules and not the view's defaults.
//
// Entries are often paths carrying a file name's own bytes (platform/files): List gives the entry
// back as it was added, and the view shows it readably (DisplayPath).
#pragma once

#include <QStringList>
#include <QWidget>

class QListView;

namespace kelvane::forms {

class ListModel;
class ListView;

class ListBox : public QWidget {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent = nullptr);
    ~ListBox() override;

    // Appends text, or inserts it at index (0..ListCount). Entries at and after index move down; the
    // selected entry stays selected. An index out of range adds nothing and returns false.
    bool AddItem(const QString& text, int index = -1);
    // Appends every text, in order, as one change of the list: one insert and one update of the
    // view whatever their number (a long song list loads at once). The selected entry stays.
    void AddItems(const QStringList& texts);
    // Removes the entry at index. Removing the selected entry leaves no selection. False when index
    // is out of range.
    bool RemoveItem(int index);
    // Removes every entry; nothing stays selected. Raises no Click.
    void Clear();

    int ListCount() const;
    // Counts the changes other than appending (removing, replacing, inserting before the end,
    // clearing): while it stays the same, entries 0..n-1 seen earlier are still there, so a caller
    // that keeps something per entry need only look at the ones added since.
    int Rewrites() const { return rewrites_; }
    // The text at index, "" when index is out of range.
    QString List(int index) const;
    // Replaces the text at index; false when index is out of range.
    bool setList(int index, const QString& text);
    QStringList items() const;

    // The selected position, -1 for none. In multi-select mode it is the entry with the focus.
    int ListIndex() const { return listIndex_; }
    // Selects index (-1 clears the selection) and raises Click, as a user's click does. An index
    // outside -1..ListCount-1 changes nothing, raises nothing and returns false. In multi-select mode
    // it moves the focus and leaves the selected entries as they are.
    bool setListIndex(int index);

    // Extended multi-select (click, Shift-click, Ctrl-click); off by default.
    void setMultiSelect(bool on);
    bool MultiSelect() const { return multiSelect_; }
    // Whether the entry at index is selected; false out of range.
    bool Selected(int index) const;
    // Selects or deselects one entry without raising Click. In single-select mode selecting an entry
    // makes it the selected position; false out of range.
    bool setSelected(int index, bool on);

    // The width in pixels the list can scroll sideways to; 0 (the default) means no sideways scroll.
    void setHorizontalExtent(int pixels);
    int HorizontalExtent() const;

    // The view, for event filters on mouse handling and for checks in tests.
    QListView* view() const;

signals:
    // A user's click or keyboard move that changes the selection, or any setListIndex.
    void Click();
    void DblClick();

protected:
    void changeEvent(QEvent* event) override;

private:
    void syncView();
    void onUserCurrentChanged(int row);
    void onUserSelectionChanged();

    ListModel* model_;
    ListView* view_;
    int listIndex_ = -1;
    int rewrites_ = 0;
    bool multiSelect_ = false;
    bool syncing_ = false;
};

} // namespace kelvane::forms
