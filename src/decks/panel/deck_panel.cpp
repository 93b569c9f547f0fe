// The deck panel; see deck_panel.h.
#include "decks/panel/deck_panel.h"

#include "decks/panel/console_layout.h"
#include "decks/panel/console_look.h"
#include "platform/forms/layout_scaler.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kelvane::decks {

namespace {

// The housings behind the decks, the mixer column and the effects, drawn to the panel's size.
class ConsolePlate : public QWidget {
public:
    explicit ConsolePlate(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("ConsolePlate"));
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        // sx and sy compare the plate's present size with the design frame's; e.g. a plate 1200 px
        // wide over an 800 px design gives sx 1.5, so a design rectangle at x 100, width 200 is
        // drawn at x 150, width 300.
        const double sx = width() / double(layout::kFrame9.width());
        const double sy = height() / double(layout::kFrame9.height());
        auto scaled = [&](const QRect& r) {
            return QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy);
        };
        // One rectangle of the exposed region at a time: the console's opaque controls cut holes in
        // the region, and through a region every antialiased stroke is clipped span by span, many
        // times slower than through a rectangle. Nothing is drawn twice; a gradient may round one
        // or two levels apart where a rectangle's edge cuts it.
        for (const QRect& exposed : event->region()) {
            p.setClipRect(exposed);
            // The housings go down first and the two deck screens last, so each screen lies on top
            // of its housing's metal.
            for (int d = 1; d <= 2; ++d)
                look::PaintPlate(p, scaled(layout::DeckHousing(d)));
            look::PaintPlate(p, scaled(layout::kMixerHousing));
            look::PaintPlate(p, scaled(layout::kEffectsHousing));
            for (int d = 1; d <= 2; ++d)
                look::PaintScreen(p, scaled(layout::DeckScreen(d)));
        }
    }
};

// The label belongs to parent, takes its colour through the palette's WindowText role, and is
// handed to the scaler with its design rectangle and font so it moves and resizes with the window.
QLabel* MakeLabel(QWidget* parent, forms::LayoutScaler& scaler, const QString& name, const QString& text,
                  const QRect& design, const QFont& font, const QColor& colour) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    scaler.add(label, design, font);
    return label;
}

} // namespace

// Width 2 is only a minimum: (3, 7) gives "03:07", (-1, 5) gives "00:05", and (125, 0) gives
// "125:00".
QString DeckTimeText(std::int32_t minutes, std::int32_t seconds) {
    return QStringLiteral("%1:%2")
        .arg(std::max<std::int32_t>(minutes, 0), 2, 10, QLatin1Char('0'))
        .arg(std::max<std::int32_t>(seconds, 0), 2, 10, QLatin1Char('0'));
}

PositionBar::PositionBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    // The 0–100 range is the percentage that SPos_Click hands straight to the engine's seek.
    setRange(0, 100);
    setPageStep(5);
    setSingleStep(1);
    // Without focus the keyboard cannot move the bar, so the user changes it only with the mouse.
    setFocusPolicy(Qt::NoFocus);
}

void PositionBar::mousePressEvent(QMouseEvent* event) {
    // Only a left press arms Click, so a right press followed by a left release raises nothing.
    // The base handler runs after the flag is set and starts the jump or drag as usual.
    pressed_ = event->button() == Qt::LeftButton;
    QSlider::mousePressEvent(event);
}

void PositionBar::mouseReleaseEvent(QMouseEvent* event) {
    // The base handler runs first so that value() already holds the released position when Click
    // reaches SPos_Click.
    QSlider::mouseReleaseEvent(event);
    if (pressed_ && event->button() == Qt::LeftButton) {
        pressed_ = false;
        emit Click();
    }
}

DeckPanel::DeckPanel(QWidget* frame9, forms::LayoutScaler& scaler, DeckPanelServices services,
                     QObject* parent)
    : QObject(parent ? parent : frame9), frame_(frame9), scaler_(scaler), services_(std::move(services)) {
    Q_ASSERT(services_.engine);
    plate_ = new ConsolePlate(frame9);
    scaler_.add(plate_, layout::kFrame9);
    // Lowered below every sibling, the plate paints under the controls made after it and under the
    // parts placed later.
    plate_->lower();

    for (int d = 1; d <= 2; ++d)
        buildDeck(d);

    auto* autoDj = new look::ConsoleButton(QStringLiteral("Auto DJ"), frame9);
    autoDj->setObjectName(QStringLiteral("CAutoDJ"));
    autoDj->setCheckable(true);
    autoDj->setToolTip(QStringLiteral("Auto Mix Directories"));
    scaler_.add(autoDj, layout::kCAutoDJ, look::ConsoleFont(11, true));
    autoDj_ = autoDj;

    // Its place is the lower strip, outside the console; it waits hidden until the host puts it there.
    auto* djMix = new look::ConsoleButton(QStringLiteral("DJ MIX"), frame9);
    djMix->setObjectName(QStringLiteral("Command42"));
    djMix->hide();
    connect(djMix, &QPushButton::clicked, this, [this] { Command42_Click(); });
    djMix_ = djMix;

    connect(&scaler_, &forms::LayoutScaler::Rescaled, this, &DeckPanel::applyScale);
    // The first call is made by hand so the header fonts, column widths and bar style sheets match
    // the present scale before any Rescaled arrives.
    applyScale(scaler_.scaleX(), scaler_.scaleY());

    connect(&folderReader_, &FolderReader::rowsRead, this, &DeckPanel::addRows);
    connect(&folderReader_, &FolderReader::folderRead, this, &DeckPanel::FolderAdded);

    timer150_.setObjectName(QStringLiteral("Timer150"));
    // The interval is 100 ms whatever the timer's name says.
    timer150_.setInterval(100);
    connect(&timer150_, &forms::Timer::Tick, this, &DeckPanel::Timer150_Tick);
    timer150_.setEnabled(true);
    // The engine keeps this lambda, which captures this; it wakes a resting timer, and the
    // destructor clears it because the engine may outlive the panel.
    services_.engine->setDeckStirred([this] {
        timer150_.wake();
        emit DeckStirred();
    });
}

DeckPanel::~DeckPanel() {
    services_.engine->setDeckStirred({});
}

void DeckPanel::buildDeck(int d) {
    // idx maps 2 to slot 1 and every other number to slot 0.
    Deck& deck = decks_[idx(d)];
    QWidget* parent = frame_;
    const QString n = QString::number(d);

    deck.list = new QTreeWidget(parent);
    deck.list->setObjectName(QStringLiteral("List1_") + n);
    deck.list->setColumnCount(2);
    deck.list->setHeaderLabels({QStringLiteral("Song"), QStringLiteral("Artist")});
    deck.list->setRootIsDecorated(false);
    deck.list->setUniformRowHeights(true);
    deck.list->setSelectionMode(QAbstractItemView::SingleSelection);
    deck.list->setAlternatingRowColors(true);
    deck.list->setStyleSheet(look::ListStyleSheet());
    deck.list->header()->setStretchLastSection(true);
    scaler_.add(deck.list, layout::List1(d), look::ConsoleFont(10));
    // A double-click plays the selected item through List1_DblClick, not the item under the
    // pointer, which single selection normally makes the same one.
    connect(deck.list, &QTreeWidget::itemDoubleClicked, this, [this, d] { List1_DblClick(d); });

    // slot is the button's place in the deck's row, which layout::DeckButton turns into a design
    // rectangle.
    auto button = [&](const char* name, const QString& caption, int slot) {
        auto* b = new look::ConsoleButton(caption, parent);
        b->setObjectName(QLatin1String(name));
        scaler_.add(b, layout::DeckButton(d, slot), look::ConsoleFont(10, true));
        return b;
    };
    deck.play = button(d == 1 ? "cmdPlay1_1" : "cmdPlay1_2", QStringLiteral("Play"), 0);
    deck.pause = button(d == 1 ? "cmdPause1_1" : "cmdPause1_2", QStringLiteral("Pause"), 1);
    deck.stop = button(d == 1 ? "cmdStop1_1" : "cmdStop1_2", QStringLiteral("Stop"), 2);
    deck.addFile = button(d == 1 ? "Cmd45" : "Command46",
                          d == 1 ? QStringLiteral("Add file") : QStringLiteral("Add File"), 3);
    deck.addDir = button(d == 1 ? "Cmd46" : "Command45", QStringLiteral("Add Dir"), 4);
    connect(deck.play, &QPushButton::clicked, this, [this, d] { cmdPlay1_Click(d); });
    connect(deck.pause, &QPushButton::clicked, this, [this, d] { cmdPause1_Click(d); });
    connect(deck.stop, &QPushButton::clicked, this, [this, d] { cmdStop1_Click(d); });
    connect(deck.addFile, &QPushButton::clicked, this, [this, d] { AddFile_Click(d); });
    connect(deck.addDir, &QPushButton::clicked, this, [this, d] { AddDir_Click(d); });

    deck.position = new PositionBar(parent);
    deck.position->setObjectName(QStringLiteral("SPos_") + n);
    scaler_.add(deck.position, layout::SPos(d));
    // The deck seeks on Click, not on valueChanged, so the timer's setValue calls never seek.
    connect(deck.position, &PositionBar::Click, this, [this, d] { SPos_Click(d); });

    deck.time = MakeLabel(parent, scaler_, QStringLiteral("LTiempo_") + n, QStringLiteral("00:00"),
                          layout::LTiempo(d), look::ReadoutFont(22), look::kAmber);
    deck.time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    deck.song = MakeLabel(parent, scaler_, QStringLiteral("LSong_") + n, QStringLiteral("Song:"),
                          layout::LSong(d), look::ConsoleFont(10, true), look::kGreen);
    deck.artist = MakeLabel(parent, scaler_, QStringLiteral("LArtist_") + n, QStringLiteral("Artist:"),
                            layout::LArtist(d), look::ConsoleFont(10), look::kGreen);
    deck.directory =
        MakeLabel(parent, scaler_, d == 1 ? QStringLiteral("Label34") : QStringLiteral("Label35"),
                  QStringLiteral("Directory ") + n, layout::DirectoryLabel(d), look::ConsoleFont(10, true),
                  look::kEngraving);
    deck.directory->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
}

void DeckPanel::applyScale(double scaleX, double scaleY) {
    // frame_ turns null once frame9 is destroyed, and the lists and bars went with it as its
    // children, so List1(d) would point at freed widgets.
    if (!frame_) // the controls went with their panel
        return;
    for (int d = 1; d <= 2; ++d) {
        QTreeWidget* list = List1(d);
        // The header is a child of its own; it takes the list's scaled font and the titles their share.
        list->header()->setFont(list->font());
        // The title column gets 56 % of the list's width; e.g. a 500 px list gives 280 px, and the
        // stretched last section fills the rest with the artist.
        list->setColumnWidth(0, static_cast<int>(list->width() * 0.56));
        // The sheet is rebuilt on every rescale because its groove and handle sizes are worked out
        // from the scale.
        SPos(d)->setStyleSheet(look::PositionBarStyleSheet(scaleX, scaleY));
    }
}

DeckDialogs& DeckPanel::dialogs() {
    // With no dialogs service, the panel's own Qt dialogs are used.
    return services_.dialogs ? *services_.dialogs : qtDialogs_;
}

void DeckPanel::pauseMedia() {
    if (services_.Media)
        services_.Media->pause();
}

int DeckPanel::ListCount(int d) const {
    // Any deck number other than 1 or 2 counts 0, so a caller may ask out of range without
    // reaching the decks' array.
    return d == 1 || d == 2 ? List1(d)->topLevelItemCount() : 0;
}

void DeckPanel::AddtoList(int NList, const QString& FileName) {
    // A single file becomes one row through RowForFile and then takes the same path as a folder's
    // batches.
    addRows(NList, {RowForFile(FileName)});
}

void DeckPanel::addRows(int d, const QList<DeckListRow>& rows) {
    // Rows from the folder reader may still arrive after the frame is gone; they are then dropped.
    if ((d != 1 && d != 2) || !frame_)
        return;
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (const DeckListRow& row : rows) {
        auto* item = new QTreeWidgetItem({row.title, row.artist});
        // The file's path is kept in column 0's UserRole, where playItem reads it back for
        // LoadDeck.
        item->setData(0, Qt::UserRole, row.path);
        items.append(item);
    }
    // The batch goes to the end of the list in the order given, and the list takes ownership of
    // the items.
    List1(d)->addTopLevelItems(items);
}

// itemIndex is 1-based: PlaySelected passes the row plus 1 and PlayFile passes NList unchanged.
// The labels change first, then the deck loads the path, records the item in the deck's
// CurrentItem, and plays.
void DeckPanel::playItem(int index, QTreeWidgetItem* item, int itemIndex) {
    LArtist(index)->setText(QStringLiteral("Artist: ") + item->text(1));
    LSong(index)->setText(QStringLiteral("Song: ") + item->text(0));
    const auto deck = static_cast<std::int16_t>(index);
    services_.engine->LoadDeck(deck, item->data(0, Qt::UserRole).toString());
    record(index).CurrentItem = static_cast<std::int16_t>(itemIndex);
    services_.engine->PlayDeck(deck);
}

void DeckPanel::PlaySelected(int index) {
    if (index != 1 && index != 2)
        return;
    QTreeWidget* list = List1(index);
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty())
        return;
    // Row 0 of the list becomes item 1 in the deck's record.
    playItem(index, selected.first(), list->indexOfTopLevelItem(selected.first()) + 1);
}

void DeckPanel::PlayFile(int index, int NList) {
    if (index != 1 && index != 2)
        return;
    // NList is 1-based; 0, a negative number or one past the count gives a null item, and nothing
    // is played.
    QTreeWidgetItem* item = List1(index)->topLevelItem(NList - 1);
    if (item)
        playItem(index, item, NList);
}

void DeckPanel::AddFile_Click(int d) {
    // TargetDeck is set before the dialog opens, and AddtoList reads it back afterwards; an empty
    // name means the dialog was cancelled.
    TargetDeck = d;
    const QString name = dialogs().openFile(frame_ ? frame_->window() : nullptr);
    if (!name.isEmpty())
        AddtoList(TargetDeck, name);
}

void DeckPanel::AddDir_Click(int d) {
    TargetDeck = d;
    QString folder =
        dialogs().browseFolder(frame_ ? frame_->window() : nullptr, QStringLiteral("Carpeta con MP3's:"));
    if (folder.isEmpty())
        return;
    // The folder is passed on ending in a slash; e.g. "/music" becomes "/music/".
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // Listed and tagged on the reader's thread; the rows come back in batches, in listing order.
    folderReader_.read(TargetDeck, folder);
}

void DeckPanel::cmdPlay1_Click(int d) {
    const DeckChannel& deck = record(d);
    // A deck that has never loaded has nothing to resume: it plays the selected item instead.
    const bool neverLoaded = deck.Handle == 0 && deck.CurrentItem == 0;
    // State 2, or State 0 on a deck with Handle and CurrentItem both 0, plays the selected item,
    // and does nothing when nothing is selected. A playing deck (State 1) jumps back to 0 %. Every
    // other state resumes.
    if (deck.State == 2 || (deck.State == 0 && neverLoaded)) {
        if (!List1(d)->selectedItems().isEmpty())
            PlaySelected(d);
    } else if (deck.State == 1) {
        services_.engine->SeekDeckPercent(static_cast<std::int16_t>(d), 0);
    } else {
        services_.engine->ResumeDeck(static_cast<std::int16_t>(d));
    }
    // The jukebox is paused on every press, whichever branch ran.
    pauseMedia();
}

void DeckPanel::cmdPause1_Click(int d) {
    services_.engine->PauseDeck(static_cast<std::int16_t>(d));
}

void DeckPanel::cmdStop1_Click(int d) {
    services_.engine->StopDeck(static_cast<std::int16_t>(d));
    // Stopping and then seeking to 0 % leaves the stopped deck at its start.
    services_.engine->SeekDeckPercent(static_cast<std::int16_t>(d), 0);
}

void DeckPanel::SPos_Click(int d) {
    // The bar's 0–100 value always fits the engine's 16-bit percentage.
    services_.engine->SeekDeckPercent(static_cast<std::int16_t>(d),
                                      static_cast<std::int16_t>(SPos(d)->value()));
}

void DeckPanel::List1_DblClick(int d) {
    if (!List1(d)->selectedItems().isEmpty())
        PlaySelected(d);
    pauseMedia();
}

void DeckPanel::Command42_Click() {
    // Each step is optional, and a missing service is simply skipped.
    if (frame_)
        frame_->show();
    if (services_.hideTitle)
        services_.hideTitle();
    if (services_.StartVU)
        services_.StartVU();
}

void DeckPanel::Timer150_Tick() {
    if (!frame_)
        return;
    DeckEngine& engine = *services_.engine;
    for (int d = 1; d <= 2; ++d) {
        if (record(d).State != 1)
            continue;
        const auto deck = static_cast<std::int16_t>(d);
        // Each deck starts from 0: a read that fails never takes the other deck's values.
        std::int32_t pos = 0, len = 0;
        // A negative read counts as a failure, and the deck keeps 0.
        if (const std::int32_t p = engine.DeckPosition(deck); p >= 0)
            pos = p;
        const std::int32_t l = engine.DeckLength(deck);
        if (l >= 0)
            len = l;
        // A stream's exact length is counted off the UI thread after its load and reads 0 until
        // then: a track that only seems to be at its end is neither handed over nor stopped. (A
        // read that fails, a deck without a stream, and a track shorter than half a second still
        // count as length 0 and are stopped.)
        const bool lengthPending = l == 0 && engine.DeckLengthPending(deck);

        LTiempo(d)->setText(DeckTimeText(engine.DeckMinutes(deck), engine.DeckSeconds(deck)));

        // Not while the user holds the bar: the timer would pull it from under the mouse.
        if (len > 0 && !SPos(d)->isSliderDown()) {
            // The percent is rounded to the nearest whole number; e.g. pos 45 of len 180 gives 25.
            const double percent = std::nearbyint(double(pos) * 100.0 / double(len));
            SPos(d)->setValue(static_cast<int>(std::clamp(percent, 0.0, 100.0)));
        }

        if (lengthPending)
            continue;

        // The sum is widened to 64 bits so a position near the 32-bit limit cannot overflow. E.g.
        // with len 180, the hand-over fires from pos 170 on, and only once, because the one shared
        // flag stays set until a deck is stopped.
        if (autoDj_ && autoDj_->isChecked() && !AutoDjStarted && std::int64_t(pos) + 10 >= len) {
            // Set first, so that nothing going wrong in the hand-over leaves it clear.
            AutoDjStarted = true;
            if (services_.NextSong)
                services_.NextSong(d);
        }

        // The position is read again instead of reusing pos, and a failed read counts as 0; e.g.
        // with len 180 the deck stops once fresh reaches 178.
        const std::int32_t fresh = std::max<std::int32_t>(engine.DeckPosition(deck), 0);
        if (std::int64_t(fresh) + 2 >= len) {
            engine.StopDeck(deck);
            // Clearing the flag here lets Auto DJ hand over again at the next track's end.
            AutoDjStarted = false;
        }
    }
    // Only a playing deck has anything to follow; a deck that starts playing wakes the timer.
    if (record(1).State != 1 && record(2).State != 1)
        timer150_.rest();
}

void DeckPanel::placeAnalyzer(int d, QWidget* analyzer) {
    if ((d != 1 && d != 2) || !analyzer || !frame_)
        return;
    // setParent leaves a widget hidden, hence the show after the scaler has placed it.
    analyzer->setParent(frame_);
    scaler_.add(analyzer, layout::Analyzer(d));
    analyzer->show();
}

void DeckPanel::placeFader(QWidget* fader) {
    if (!fader || !frame_)
        return;
    fader->setParent(frame_);
    scaler_.add(fader, layout::kSFader);
    fader->show();
}

void DeckPanel::useAutoDjButton(QAbstractButton* button) {
    // Handing in the present button again does nothing, so it is never deleted.
    if (!button || button == autoDj_ || !frame_)
        return;
    if (autoDj_) {
        // The old button leaves the scaler before it is deleted, so the scaler holds no pointer to
        // a freed widget.
        scaler_.remove(autoDj_);
        delete autoDj_.data();
    }
    button->setParent(frame_);
    button->setFocusPolicy(Qt::NoFocus);
    // A button made elsewhere gets the console's metal look through a style sheet; a ConsoleButton
    // paints its own.
    if (!qobject_cast<look::ConsoleButton*>(button))
        button->setStyleSheet(look::ButtonStyleSheet());
    scaler_.add(button, layout::kCAutoDJ, look::ConsoleFont(11, true));
    button->show();
    autoDj_ = button;
}

void DeckPanel::placeDjMix(QWidget* strip, const QRect& design) {
    // DJ MIX moves into the strip's children, so unlike the other parts this needs no frame.
    if (!strip || !djMix_)
        return;
    djMix_->setParent(strip);
    scaler_.add(djMix_, design, look::ConsoleFont(13, true));
    djMix_->show();
}

} // namespace kelvane::decks
