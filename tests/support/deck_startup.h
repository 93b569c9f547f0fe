// Starts the deck engine on the deck library of a program folder, over the given engine link, as
// the main window's start-up does; a start-up that would end the program fails the test.
#pragma once

#include "decks/deck_engine.h"

#include <QString>
#include <gtest/gtest.h>

namespace kelvane::testing {

inline void StartDecks(decks::DeckEngine& engine, bass::EngineLink& link, const QString& programFolder,
                       forms::MessageBoxes* boxes = nullptr) {
    decks::BassStartup startup;
    startup.programFolder = programFolder;
    startup.engine = &link;
    startup.boxes = boxes;
    startup.endProgram = [] {
        ADD_FAILURE() << "start-up ended the program";
    };
    ASSERT_TRUE(engine.InitBass(startup));
}

} // namespace kelvane::testing
