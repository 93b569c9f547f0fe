// The DJ console's look: a time machine's dashboard in dark brushed metal, with the three lamp
// colours of the time circuits (red-orange, green, amber) for captions and readouts. Holds the
// console's colours and fonts, the metal push button every console button is drawn as, and the
// style sheets of its lists and position bars.
#pragma once

#include <QColor>
#include <QFont>
#include <QPushButton>
#include <QString>

class QPainter;
class QRectF;

namespace kelvane::decks::look {

inline const QColor kRedOrange{0xff, 0x5a, 0x1f};
inline const QColor kGreen{0x46, 0xf0, 0x6e};
inline const QColor kAmber{0xff, 0xb0, 0x1e};
inline const QColor kScreen{0x06, 0x09, 0x07};
inline const QColor kMetalLight{0x5a, 0x5f, 0x66};
inline const QColor kMetalDark{0x1c, 0x1e, 0x22};
inline const QColor kEngraving{0xc8, 0xcc, 0xd2};

// A font of the given design pixel size (the layout scaler scales it with the window).
QFont ConsoleFont(int pixels, bool bold = false);
// The seven-segment face for time readouts, or a fixed-pitch face where it is not installed.
QFont ReadoutFont(int pixels);

// A brushed metal plate with a bevelled edge and four screws.
void PaintPlate(QPainter& painter, const QRectF& rect);
// A recessed black screen with a thin bright rim.
void PaintScreen(QPainter& painter, const QRectF& rect);

// The style sheets of the track lists and the position bars.
QString ListStyleSheet();
// For a push button made elsewhere: the console button's metal, lit red-orange while checked.
QString ButtonStyleSheet();
// The position bar's groove and handle follow the window's scale.
QString PositionBarStyleSheet(double scaleX = 1.0, double scaleY = 1.0);

// The metal face of a console button, raised or pressed, its rim lit red-orange when lit.
void PaintButtonFace(QPainter& painter, const QRectF& rect, bool down, bool lit);
// The ink of a button's caption or symbol: bright, red-orange when lit, grey when disabled.
QColor ButtonInk(bool enabled, bool lit);

// A metal push button with an engraved caption that wraps onto a second line when one is too
// narrow; a checkable one lights its caption and rim red-orange while it is set.
class ConsoleButton : public QPushButton {
    Q_OBJECT
public:
    explicit ConsoleButton(const QString& caption, QWidget* parent = nullptr);

    // Whether the caption, wrapped as it is drawn, fits inside the button at its present size and
    // font.
    bool captionFits() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect captionRect() const;
    QFont captionFont() const;
};

// The symbols a console button can carry in place of a caption: a transport's (previous track,
// next track, play, pause, step back, step forward, stop, record, eject) and a disc.
enum class Glyph { Previous, Next, Play, Pause, Back, Step, Stop, Record, Eject, Disc };

// A metal push button that carries a drawn symbol, engraved like a caption; a disabled one draws
// it in grey.
class GlyphButton : public QPushButton {
    Q_OBJECT
public:
    explicit GlyphButton(Glyph glyph, QWidget* parent = nullptr);
    Glyph glyph() const { return glyph_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Glyph glyph_;
};

} // namespace kelvane::decks::look
