// A DJ console for tests: a window on the design canvas with the console panel in its place, the
// deck engine over the real deck library and a stand-in engine whose voices report what the test
// sets, dialogs the test answers and players that record what they are told.
#pragma once

#include "decks/panel/deck_panel.h"
#include "platform/bass/fake_engine_link.h"
#include "platform/forms/layout_scaler.h"
#include "platform/forms/message_boxes.h"
#include "support/deck_startup.h"

#include <QDir>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace kelvane::testing {

class RecordingPlayer : public decks::MediaControls {
public:
    void play() override { calls << QStringLiteral("play"); }
    void pause() override { calls << QStringLiteral("pause"); }
    void stop() override { calls << QStringLiteral("stop"); }
    void setURL(const QString& path) override { calls << QStringLiteral("URL ") + path; }
    QStringList calls;
};

class AnsweredDialogs : public decks::DeckDialogs {
public:
    QString openFile(QWidget*) override {
        ++opened;
        return file;
    }
    QString browseFolder(QWidget*, const QString& title) override {
        titles << title;
        return folder;
    }
    QString file, folder;
    int opened = 0;
    QStringList titles;
};

// The window and the console panel at their design places (panel at 16, 314, 640 x 396).
struct ConsoleWindow {
    explicit ConsoleWindow(QSize size = QSize(1022, 770)) : scaler(&window) {
        window.resize(size);
        frame9 = new QWidget(&window);
        frame9->setObjectName(QStringLiteral("Frame9"));
        scaler.add(frame9, QRect(16, 314, 640, 396));
    }
    QWidget window;
    forms::LayoutScaler scaler;
    QWidget* frame9;
};

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        cwd_ = QDir::currentPath();
        ASSERT_NO_FATAL_FAILURE(StartDecks(engine_, link_, KELVANE_TEST_PROGRAM_DIR, &boxes_));
        decks::DeckPanelServices services;
        services.engine = &engine_;
        services.Media = &media_;
        services.dialogs = &dialogs_;
        services.StartVU = [this] {
            ++startVU_;
        };
        services.hideTitle = [this] {
            ++hideTitle_;
        };
        services.NextSong = [this](int deck) {
            nextSong_ << deck;
        };
        panel_ = std::make_unique<decks::DeckPanel>(console_.frame9, console_.scaler, services);
        console_.window.show();
    }
    void TearDown() override {
        panel_.reset();
        engine_.FreeBass();
        QDir::setCurrent(cwd_);
    }

    // The voice that plays path (the deck library's stream), or null.
    fakes::FakeVoice* voiceOf(const QString& path) {
        for (auto& v : link_.voices)
            if (v.path() == path)
                return &v;
        return nullptr;
    }
    decks::DeckChannel& record(int d) { return engine_.Decks[static_cast<std::size_t>(d)]; }
    void select(int d, int item) {
        panel_->List1(d)->setCurrentItem(panel_->List1(d)->topLevelItem(item - 1));
    }

    QString cwd_;
    fakes::FakeEngineLink link_;
    forms::TestMessageBoxes boxes_;
    decks::DeckEngine engine_;
    RecordingPlayer media_;
    AnsweredDialogs dialogs_;
    int startVU_ = 0, hideTitle_ = 0;
    QList<int> nextSong_;
    ConsoleWindow console_;
    std::unique_ptr<decks::DeckPanel> panel_;
};

} // namespace kelvane::testing
