# The DJ console's deck panel and sound-effect buttons, through the real deck library.
kelvane_add_test(test_deck_panel SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_deck_panel.cpp LIBS kelvane_decks_panel Qt6::Test)
target_compile_definitions(test_deck_panel PRIVATE KELVANE_TEST_PROGRAM_DIR="${KELVANE_PROGRAM_DIR}")
add_dependencies(test_deck_panel bass)
