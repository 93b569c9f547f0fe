# The DJ console's mixing parts: cross-fader with its automatic fade, Auto DJ, spectrum analysers.
add_library(kelvane_decks_mixing STATIC
    ${CMAKE_CURRENT_LIST_DIR}/mixing_decks.h ${CMAKE_CURRENT_LIST_DIR}/mixing_engine.h
    ${CMAKE_CURRENT_LIST_DIR}/cross_fader.h ${CMAKE_CURRENT_LIST_DIR}/cross_fader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/auto_dj.h ${CMAKE_CURRENT_LIST_DIR}/auto_dj.cpp
    ${CMAKE_CURRENT_LIST_DIR}/analyzers.h ${CMAKE_CURRENT_LIST_DIR}/analyzers.cpp)
target_include_directories(kelvane_decks_mixing PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(kelvane_decks_mixing PUBLIC Qt6::Widgets kelvane_forms PRIVATE kelvane_warnings)
