# The jukebox panels on the offscreen platform, with songs the tests write.
add_library(kelvane_jukebox_testsupport STATIC jukebox_test_support.h jukebox_test_support.cpp jukebox_fixture.h)
target_include_directories(kelvane_jukebox_testsupport PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(kelvane_jukebox_testsupport PUBLIC kelvane_jukebox kelvane_testsupport GTest::gtest
    PRIVATE kelvane_warnings)
kelvane_add_test(test_jukebox_transport SOURCES jukebox_transport_test.cpp LIBS kelvane_jukebox_testsupport Qt6::Test)
kelvane_add_test(test_jukebox_playlist SOURCES jukebox_playlist_test.cpp LIBS kelvane_jukebox_testsupport Qt6::Test)
kelvane_add_test(test_jukebox_display SOURCES jukebox_display_test.cpp LIBS kelvane_jukebox_testsupport)
# On the real media player, once the program has one.
if(TARGET kelvane_mediaplayer)
    kelvane_add_test(test_jukebox_real_player SOURCES jukebox_real_player_test.cpp
                     LIBS kelvane_jukebox_testsupport kelvane_mediaplayer)
endif()
