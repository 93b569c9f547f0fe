# The DJ console's deck panel: the two decks' lists, buttons and readouts, the sound-effect buttons,
# the deck dialogs, the console's look, and the console put together with the mixing parts.
add_library(kelvane_decks_panel STATIC
    ${CMAKE_CURRENT_LIST_DIR}/media_controls.h
    ${CMAKE_CURRENT_LIST_DIR}/browse_folder.h ${CMAKE_CURRENT_LIST_DIR}/browse_folder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/console_look.h ${CMAKE_CURRENT_LIST_DIR}/console_look.cpp
    ${CMAKE_CURRENT_LIST_DIR}/console_layout.h
    ${CMAKE_CURRENT_LIST_DIR}/sound_effects.h ${CMAKE_CURRENT_LIST_DIR}/sound_effects.cpp
    ${CMAKE_CURRENT_LIST_DIR}/deck_panel.h ${CMAKE_CURRENT_LIST_DIR}/deck_panel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dj_console.h ${CMAKE_CURRENT_LIST_DIR}/dj_console.cpp)
target_include_directories(kelvane_decks_panel PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(kelvane_decks_panel PUBLIC Qt6::Widgets kelvane_decks_core kelvane_decks_mixing kelvane_forms PRIVATE kelvane_warnings)
