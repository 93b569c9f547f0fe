// The look of the program's dialogs (file and folder pickers, message boxes). The dashboard's
// style sheet and dark colours are for the dashboard: a Qt style sheet reaches every widget below
// the one it is set on, windows included, so a dialog made as a child of the main window would
// show its side bar black with orange text. A dialog therefore stands outside the owner's widget
// tree, as a transient window of the owner's window (above it, modal to the whole program), with
// the style's standard palette. Every dialog maker calls StandardDialog on the dialog it made.
#pragma once

#include <QColor>
#include <QString>

class QDialog;
class QFileDialog;
class QWidget;

namespace kelvane::forms {

// Gives dialog the standard look over owner (may be null): no parent, the style's own palette,
// application-modal, transient for owner's window.
void StandardDialog(QDialog& dialog, QWidget* owner);

// The same for a file or folder dialog, which also gets room for its columns: a size that shows
// the name, size, type and date of a file in full (within the owner's screen), and the detail
// columns as wide as what they show.
void StandardDialog(QFileDialog& dialog, QWidget* owner);

// Runs a file or folder dialog in the standard look over owner: the first path chosen, or "" when
// the user cancels.
QString RunFileDialog(QFileDialog& dialog, QWidget* owner);

// Qt's own folder picker (not the desktop's, so it behaves the same everywhere): file-system
// folders only, starting at the home folder; "" when the user cancels.
QString PickFolder(QWidget* owner, const QString& title);

// Qt's colour picker starting at initial; an invalid colour when the user cancels.
QColor PickColor(QWidget* owner, const QColor& initial);

} // namespace kelvane::forms
