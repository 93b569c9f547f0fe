// The now-playing window: placement, the once-a-second copies, the picture and the skin.
#include "mainwindow/jukebox/now_playing_window.h"

#include "mainwindow/jukebox/track_display_panel.h"
#include "platform/files/native_path.h"
#include "platform/forms/layout_scaler.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <cmath>

namespace kelvane::mainwindow {

namespace {

// Form2Placement adds this gap to the window's height when it works out the top edge.
constexpr int kBottomMargin = 50;                  // 750 twips
constexpr QRect kImage1Design{163, 251, 168, 168}; // before Load moves it
const QColor kReadoutGreen(70, 255, 110);

// The window's skin: brushed dark metal, a bevelled rim, four rivets, and recessed readout
// windows behind the three times and around the picture.
class MetalPanel : public QWidget {
public:
    // paintEvent fills the whole rectangle with the metal gradient, so Qt does not need to clear
    // the background before each paint.
    explicit MetalPanel(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        QLinearGradient metal(r.topLeft(), r.bottomLeft());
        metal.setColorAt(0.0, QColor(74, 78, 84));
        metal.setColorAt(0.5, QColor(44, 47, 52));
        metal.setColorAt(1.0, QColor(28, 30, 34));
        p.fillRect(r, metal);
        // Brushing: faint horizontal strokes, a fixed pattern so every paint looks the same.
        for (int y = 0; y < height(); y += 3) {
            // This gives shade values from -5 to 5, so the stroke alpha stays between 3 and 13.
            // For example, y = 3 gives 111 % 11 = 1, so shade is -4 and alpha is 4.
            const int shade = ((y * 37) % 11) - 5;
            p.setPen(QColor(255, 255, 255, 8 + shade));
            p.drawLine(0, y, width(), y);
        }
        // The design coordinates below are scaled to the panel's current size. The design size is
        // 494 wide and 809 high, the skin's height rather than the window's 862. At the design
        // size sx and sy are both 1.
        const double sx = width() / double(kForm2Size.width());
        const double sy = height() / 809.0;
        auto scaled = [&](double x, double y, double w, double h) {
            return QRectF(x * sx, y * sy, w * sx, h * sy);
        };
        // Rim.
        p.setPen(QPen(QColor(120, 126, 134), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(3, 3, -3, -3), 10, 10);
        p.setPen(QPen(QColor(10, 10, 12), 2));
        p.drawRoundedRect(r.adjusted(7, 7, -7, -7), 8, 8);
        // Rivets.
        for (const QPointF c :
             {QPointF(20 * sx, 20 * sy), QPointF(width() - 20 * sx, 20 * sy),
              QPointF(20 * sx, height() - 20 * sy), QPointF(width() - 20 * sx, height() - 20 * sy)}) {
            // Moving the gradient's centre 2 px up and to the left puts the highlight on the
            // rivet's top-left.
            QRadialGradient g(c - QPointF(2, 2), 7 * std::min(sx, sy));
            g.setColorAt(0, QColor(190, 194, 200));
            g.setColorAt(1, QColor(60, 62, 66));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawEllipse(c, 6 * std::min(sx, sy), 6 * std::min(sx, sy));
        }
        // Recessed windows: the readouts and the picture.
        auto recess = [&](const QRectF& w) {
            p.setPen(QPen(QColor(0, 0, 0), 2));
            p.setBrush(QColor(6, 16, 8));
            p.drawRoundedRect(w, 4, 4);
            p.setPen(QPen(QColor(110, 116, 124), 1));
            p.drawLine(w.bottomLeft() + QPointF(3, 1), w.bottomRight() + QPointF(-3, 1));
        };
        // This recess spans all three readouts: Label2 starts at x 36 and Label4 ends at x 458,
        // both inside 28 to 466.
        recess(scaled(28, 110, 438, 70));
        // This frames the picture where Load puts it. 176, 264 at 142 x 142 leaves a 10 px margin
        // on each side (166 to 328).
        recess(scaled(166, 254, 162, 162));
        // Nameplate.
        QFont plate;
        // The nameplate is 16 px at the design size and never smaller than 8 px when the window is
        // shrunk.
        plate.setPixelSize(std::max(8, int(std::nearbyint(16 * std::min(sx, sy)))));
        plate.setBold(true);
        plate.setLetterSpacing(QFont::AbsoluteSpacing, 4 * sx);
        p.setFont(plate);
        p.setPen(QColor(160, 166, 174));
        p.drawText(scaled(0, 40, 494, 40), Qt::AlignCenter, QStringLiteral("KELVANE  NOW PLAYING"));
    }
};

// The text format is plain text, so a song path is shown literally and never parsed as rich text.
QLabel* Readout(QWidget* parent, const char* name, const QRect& rect, int pixels, Qt::Alignment align) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(rect);
    QFont font = DigitalFont(pixels);
    label->setFont(font);
    label->setAlignment(align);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kReadoutGreen);
    label->setPalette(palette);
    return label;
}

} // namespace

// For example, a 1920 x 1080 screen at 0, 0 and the design size 494 x 862 give left 1426 and top
// 1080 - 912 = 168. A 768 px tall screen scales the window by 768 / 862, giving 440 x 768, and top
// becomes 0 because 768 - 818 is negative.
QRect Form2Placement(const QRect& screen, QSize size) {
    int w = size.width(), h = size.height();
    // Taller than the screen: scaled down to its height, the aspect kept.
    if (h > screen.height() && h > 0) {
        // The h > 0 test keeps the division valid, and max clamps a negative screen height to a
        // zero scale.
        const double scale = std::max(0.0, double(screen.height()) / h);
        w = static_cast<int>(std::nearbyint(w * scale));
        h = screen.height();
    }
    // At the right edge, 750 twips above the bottom; where that room is missing, at the top.
    const int left = std::max(screen.left(), screen.left() + screen.width() - w);
    const int top = std::max(screen.top(), screen.top() + screen.height() - (h + kBottomMargin));
    return QRect(left, top, w, h);
}

// Qt::Tool makes this a tool window without a taskbar entry. Timer2 ticks every 1 s and Timer1
// every 10 s.
NowPlayingWindow::NowPlayingWindow(NowPlayingSource& main)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), Timer2(1000, false, this),
      Timer1(10000, false, this), main_(main) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Kelvane"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
    resize(kForm2Size);
    Timer2.setObjectName(QStringLiteral("Timer2"));
    Timer1.setObjectName(QStringLiteral("Timer1"));

    // The skin covers the top 809 px. Label1 sits below it at y 812, on the window's black
    // background.
    Picture2 = new MetalPanel(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setGeometry(0, 0, 494, 809);
    Label2 = Readout(Picture2, "Label2", QRect(36, 122, 140, 46), 24, Qt::AlignLeft | Qt::AlignVCenter);
    Label3 = Readout(Picture2, "Label3", QRect(180, 122, 160, 46), 24, Qt::AlignLeft | Qt::AlignVCenter);
    Label4 = Readout(Picture2, "Label4", QRect(344, 122, 114, 46), 18, Qt::AlignRight | Qt::AlignVCenter);
    image1Design_ = kImage1Design;
    Image1 = new QLabel(Picture2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setGeometry(image1Design_);
    Label1 = Readout(this, "Label1", QRect(8, 812, 478, 46), 16, Qt::AlignCenter);
    QFont titleFont = Label1->font();
    // Qt uses the first of these families that is installed.
    titleFont.setFamilies({QStringLiteral("DSEG14 Classic"), QStringLiteral("DSEG7 Classic"),
                           QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monospace")});
    Label1->setFont(titleFont);

    // Every child is registered against the 494 x 862 design size. Load registers Image1 again
    // with its new rectangle.
    scaler_ = std::make_unique<forms::LayoutScaler>(this, kForm2Size);
    for (QWidget* w : std::initializer_list<QWidget*>{Picture2, Label1, Label2, Label3, Label4, Image1})
        scaler_->add(w);

    // A click on the picture is a click on the panel behind it.
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The filter catches left-button releases on the panel. Image1 lets mouse events pass through,
    // so a click on the picture also lands here.
    Picture2->installEventFilter(this);
    connect(&Timer2, &forms::Timer::Tick, this, &NowPlayingWindow::Timer2_Timer);
    connect(&Timer1, &forms::Timer::Tick, this, &NowPlayingWindow::Timer1_Timer);
}

NowPlayingWindow::~NowPlayingWindow() = default;

// Load runs only the first time. Without a main-window screen the primary screen is used, and with
// no screen at all a 1920 x 1080 area is assumed.
void NowPlayingWindow::ShowWindow() {
    if (!loaded_) {
        const QWidget* mainWindow = main_.MainWindow();
        QScreen* screen =
            mainWindow && mainWindow->screen() ? mainWindow->screen() : QGuiApplication::primaryScreen();
        Load(screen ? screen->geometry() : QRect(0, 0, 1920, 1080));
    }
    show();
    raise();
}

void NowPlayingWindow::Load(const QRect& screen) {
    // loaded_ is never cleared, not even by Unload, so later ShowWindow calls keep the window
    // where it already is.
    loaded_ = true;
    setGeometry(Form2Placement(screen));
    // The picture's place: 2640, 3960 twips, its size over 1.18 (halves to even).
    image1Design_ = QRect(176, 264, static_cast<int>(std::nearbyint(kImage1Design.width() / 1.18)),
                          static_cast<int>(std::nearbyint(kImage1Design.height() / 1.18)));
    scaler_->add(Image1, image1Design_);
    Label1->setText(title());
    Label2->setText(main_.ElapsedText());
    Label3->setText(main_.TotalText());
    // The picture stays hidden until Timer1 shows it. Timer1 is enabled only by Timer2, once the
    // folder has pictures.
    Image1->hide();
    Timer2.setEnabled(true);
}

void NowPlayingWindow::Unload() {
    Timer2.setEnabled(false);
    Timer1.setEnabled(false);
    hide();
}

QString NowPlayingWindow::title() const {
    return main_.DjConsoleShown() ? QStringLiteral("DJ MIX IN PROGRESS")
                                  : files::DisplayPath(main_.CurrentSong());
}

// Each second Timer1 is enabled or disabled to match the picture count. When the count drops to 0,
// the picture is hidden at once instead of waiting up to 10 s.
void NowPlayingWindow::Timer2_Timer() {
    const int n = main_.FolderPictureCount();
    Timer1.setEnabled(n > 0);
    Label2->setText(main_.ElapsedText());
    Label3->setText(main_.TotalText());
    Label4->setText(main_.VolumeText());
    if (n == 0)
        Image1->hide();
    Label1->setText(title());
}

void NowPlayingWindow::Timer1_Timer() {
    if (main_.FolderPictureCount() > 0)
        Image1->show();
    const QImage picture = main_.FolderPicture();
    // A null picture leaves the previous pixmap in place.
    if (!picture.isNull())
        Image1->setPixmap(QPixmap::fromImage(picture));
}

void NowPlayingWindow::Picture2_Click() {
    main_.ShowMainWindowMaximized();
}

void NowPlayingWindow::VolumeUp() {
    main_.ChangeVolume(10);
}

void NowPlayingWindow::VolumeDown() {
    main_.ChangeVolume(-10);
}

bool NowPlayingWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Picture2 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        Picture2_Click();
    // The base class's answer is returned, so the release still reaches Picture2.
    return QWidget::eventFilter(watched, event);
}

} // namespace kelvane::mainwindow
