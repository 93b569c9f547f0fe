# Tests of the cross-fader, Auto DJ and the spectrum analysers.
kelvane_add_test(test_decks_mixing
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/mixing_fakes.h
            ${CMAKE_CURRENT_LIST_DIR}/test_cross_fader.cpp
            ${CMAKE_CURRENT_LIST_DIR}/test_auto_dj.cpp
            ${CMAKE_CURRENT_LIST_DIR}/test_analyzers.cpp
            ${CMAKE_CURRENT_LIST_DIR}/test_mixing_engine.cpp
    LIBS kelvane_decks_mixing Qt6::Test)

# The same parts on the real deck engine and deck library.
kelvane_add_test(test_decks_mixing_engine
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_mixing_deck_engine.cpp
    LIBS kelvane_decks_mixing kelvane_decks_core)
target_compile_definitions(test_decks_mixing_engine PRIVATE KELVANE_TEST_PROGRAM_DIR="${KELVANE_PROGRAM_DIR}")
add_dependencies(test_decks_mixing_engine bass)
