# The jukebox panels Form1 hosts: transport and playlist, track display, slideshow, now-playing window.
add_library(kelvane_jukebox STATIC
    ${CMAKE_CURRENT_LIST_DIR}/jukebox_services.h
    ${CMAKE_CURRENT_LIST_DIR}/jukebox_panel.h ${CMAKE_CURRENT_LIST_DIR}/jukebox_panel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/track_display_panel.h ${CMAKE_CURRENT_LIST_DIR}/track_display_panel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/slideshow.h ${CMAKE_CURRENT_LIST_DIR}/slideshow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/now_playing_window.h ${CMAKE_CURRENT_LIST_DIR}/now_playing_window.cpp)
target_include_directories(kelvane_jukebox PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(kelvane_jukebox PUBLIC Qt6::Widgets kelvane_jukebox_core kelvane_forms kelvane_common
    kelvane_controls kelvane_mediaplayer PRIVATE kelvane_warnings)
