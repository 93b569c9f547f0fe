# The jukebox panels on the offscreen platform, playing songs the tests write through the real
# media player on an engine rendering offline.
add_library(kelvane_jukebox_testsupport INTERFACE)
target_include_directories(kelvane_jukebox_testsupport INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(kelvane_jukebox_testsupport INTERFACE kelvane_jukebox kelvane_mediaplayer
    kelvane_audiofixtures kelvane_testsupport GTest::gtest)
kelvane_add_test(test_jukebox_transport SOURCES jukebox_transport_test.cpp LIBS kelvane_jukebox_testsupport Qt6::Test)
kelvane_add_test(test_jukebox_playlist SOURCES jukebox_playlist_test.cpp LIBS kelvane_jukebox_testsupport Qt6::Test)
kelvane_add_test(test_jukebox_display SOURCES jukebox_display_test.cpp LIBS kelvane_jukebox_testsupport)
