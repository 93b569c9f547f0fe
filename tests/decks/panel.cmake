# The DJ console's deck panel and sound-effect buttons, through the real deck library.
kelvane_add_test(test_deck_panel SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_deck_panel.cpp LIBS kelvane_decks_panel Qt6::Test)
target_compile_definitions(test_deck_panel PRIVATE KELVANE_TEST_PROGRAM_DIR="${KELVANE_PROGRAM_DIR}")
add_dependencies(test_deck_panel bass)

kelvane_add_test(test_sound_effects SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_sound_effects.cpp LIBS kelvane_decks_panel)
target_compile_definitions(test_sound_effects PRIVATE KELVANE_TEST_PROGRAM_DIR="${KELVANE_PROGRAM_DIR}")
add_dependencies(test_sound_effects kelvane_sounds)

kelvane_add_test(test_console_render SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_console_render.cpp LIBS kelvane_decks_panel)
target_compile_definitions(test_console_render PRIVATE KELVANE_TEST_PROGRAM_DIR="${KELVANE_PROGRAM_DIR}")

kelvane_add_test(test_dj_console SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_dj_console.cpp LIBS kelvane_decks_panel)
target_compile_definitions(test_dj_console PRIVATE KELVANE_TEST_PROGRAM_DIR="${KELVANE_PROGRAM_DIR}")
add_dependencies(test_dj_console bass kelvane_sounds)

# Both decks mixed through the program's audio engine, once it is built.
if(TARGET kelvane_audio)
    kelvane_add_test(test_decks_mixed_audio SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_decks_mixed_audio.cpp
                     LIBS kelvane_decks_panel kelvane_audiofixtures)
    target_compile_definitions(test_decks_mixed_audio PRIVATE KELVANE_TEST_PROGRAM_DIR="${KELVANE_PROGRAM_DIR}")
    add_dependencies(test_decks_mixed_audio bass)
endif()
