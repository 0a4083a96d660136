# The progress bar of the analyser window; it observes the analysis's
# Progression (a header of the analyser, no link to its library).
add_library(platform_barre STATIC barre_progression.cpp barre_progression.h)
target_include_directories(platform_barre PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
target_link_libraries(platform_barre PUBLIC platform_qt Qt6::Widgets)
