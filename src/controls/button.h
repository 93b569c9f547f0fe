// Button: a push button whose face is one of four state pictures (normal, pressed, hover, and the
// face shown while Selected) placed on the button's background colour and background picture. With
// UseMaskColor, one colour of a bitmap face is left out so the background shows through; an icon face
// is drawn through its own transparency. The button follows the pointer itself: hover starts on the
// first move inside and ends when a 10 ms poll finds another widget under the cursor. Click comes
// when a press of any button but the right one is released inside.
//
// The face is drawn by Refresh() into a persistent image that paintEvent only shows; it is redrawn
// in full on every change of state or property.
#pragma once

#include "controls/pictures.h"
#include "platform/forms/timer.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace kelvane::forms {
class PropertyBag;
}

namespace kelvane::controls {

class Button : public QWidget {
    Q_OBJECT

public:
    // Where the face picture sits; any other value puts it at the top-left corner.
    enum Align : int { AlignCentre = 0, AlignTop = 1, AlignBottom = 2, AlignLeft = 3, AlignRight = 4 };
    // MousePointer's custom kind: the cursor is the MouseIcon picture.
    static constexpr int kCustomPointer = 99;

    // The stored default of ButtonColor and MaskColor: the system's button face colour.
    static QColor DefaultColor();

    // A button with no pictures (none set), Style 0, on the button face colour. The host then either
    // reads its stored properties or, for a newly placed button, runs InitProperties.
    explicit Button(QWidget* parent = nullptr);
    ~Button() override;

    // A newly placed button: Style 0, no mask, centred, the four state pictures empty, and the host's
    // own background colour as the button colour.
    void InitProperties();
    // Takes the stored properties in the order Style, UseMaskColor, PictureAlign, PictureBack, the
    // four state pictures, MouseIcon (through its setter), ButtonColor, Selected, MaskColor and
    // MousePointer, then refreshes. A stored MousePointer beyond 16 bits keeps the default.
    void ReadProperties(const forms::PropertyBag& bag);
    // Stores every property that differs from its default; a state picture that is empty is stored,
    // one that is none is not.
    void WriteProperties(forms::PropertyBag& bag) const;

    // Redraws the face: the background colour and picture, then (Style 1 only) the state picture.
    void Refresh();
    // Sets the four state pictures to empty pictures and clears the cursor picture; no repaint, no
    // notification.
    void Reset();

    // Every setter below stores, tells the host (PropertyChanged with the property's name) and then,
    // unless said otherwise, refreshes.
    int PictureAlign() const { return pictureAlign_; }
    void setPictureAlign(int align);
    QColor ButtonColor() const { return background_.fill(); }
    void setButtonColor(const QColor& colour);
    bool Selected() const { return selected_; }
    void setSelected(bool selected);
    // The colour UseMaskColor leaves out of a bitmap face.
    QColor MaskColor() const { return maskColor_; }
    void setMaskColor(const QColor& colour);
    // The cursor kind over the button: 0 default, 1 arrow, 2 cross, 3 I-beam, 4 icon, 5 size,
    // 6 size NE-SW, 7 size N-S, 8 size NW-SE, 9 size W-E, 10 up arrow, 11 hourglass, 12 no drop,
    // 13 arrow and hourglass, 14 arrow and question mark, 15 size all, 99 the MouseIcon picture.
    // Refused (false, nothing changes) beyond 16 bits; does not refresh.
    int MousePointer() const { return mousePointer_; }
    bool setMousePointer(int kind);
    // The cursor picture, shown while MousePointer is 99; does not refresh.
    QImage MouseIcon() const { return mouseIcon_; }
    void setMouseIcon(const QImage& picture);
    // The background picture, at the top-left corner over the button colour.
    QImage PictureBack() const { return background_.picture(); }
    void setPictureBack(const QImage& picture);
    // The state pictures: none (std::nullopt), or a picture that may be empty. A face whose picture
    // is none shows PictureNormal; an empty one shows nothing over the background.
    std::optional<Picture> PictureNormal() const { return pictureNormal_; }
    void setPictureNormal(const std::optional<Picture>& picture);
    // Shown while Selected, also under the pointer.
    std::optional<Picture> PictureDisabled() const { return pictureDisabled_; }
    void setPictureDisabled(const std::optional<Picture>& picture);
    std::optional<Picture> PictureDown() const { return pictureDown_; }
    void setPictureDown(const std::optional<Picture>& picture);
    std::optional<Picture> PictureOver() const { return pictureOver_; }
    void setPictureOver(const std::optional<Picture>& picture);
    // 1 paints the state pictures; any other value shows the background only.
    int Style() const { return style_; }
    void setStyle(int style);
    bool UseMaskColor() const { return useMaskColor_; }
    void setUseMaskColor(bool on);

    // Read-only view of the state, for the host and tests.
    bool Pressed() const { return pressed_; }
    bool Over() const { return over_; }
    // The persistent face as last drawn.
    const QImage& Face() const { return face_; }

    // The hover poll: on while the pointer is over the button; a test fires it.
    forms::Timer& OverTimer() { return overTimer_; }
    // Tells whether the pointer is over the button; by default asks the window system which widget
    // is under the cursor. Tests put their own in place.
    using PointerProbe = std::function<bool()>;
    void setPointerProbe(PointerProbe probe);

signals:
    void Click();
    // Declared for hosts that connect to them; the button raises none of the three.
    void KeyDown(int keyCode, int shift);
    void KeyPress(int keyAscii);
    void KeyUp(int keyCode, int shift);
    // Mouse events, raised after the button's own handling. button: 1 left, 2 right, 4 middle (held
    // buttons summed in MouseMove); shift: 1 Shift, 2 Ctrl, 4 Alt; x, y in the button's pixels.
    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    void MouseUp(int button, int shift, float x, float y);
    // Hover start (the move's shift state) and end (the shift state of the last press).
    void MouseIn(int shift);
    void MouseOut(int shift);
    // The named property changed; the host refreshes its stored copy (WriteProperties).
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void press(int button, int shift, float x, float y);
    void drawPicture(QPainter& painter) const;
    bool inside(QPointF point) const;
    void applyCursor();
    void OverTimerTick();

    forms::Timer overTimer_;
    bool pressed_ = false;
    bool over_ = false;
    bool selected_ = false;
    int lastButton_ = 0;
    int lastShift_ = 0;
    float lastX_ = 0;
    float lastY_ = 0;
    int style_ = 0;
    bool useMaskColor_ = false;
    int pictureAlign_ = AlignCentre;
    std::optional<Picture> pictureNormal_;
    std::optional<Picture> pictureDown_;
    std::optional<Picture> pictureOver_;
    std::optional<Picture> pictureDisabled_;

    PictureSurface background_; // the button colour with the background picture
    QColor maskColor_;
    int mousePointer_ = 0;
    QImage mouseIcon_;
    QImage face_;
    PointerProbe pointerProbe_;
};

} // namespace kelvane::controls
