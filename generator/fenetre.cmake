# Tavolin, the window program. The window is a library of its own so that the
# tests drive the very same TForm1.
add_library(tavolin_fenetre STATIC ${CMAKE_CURRENT_LIST_DIR}/Unit1.cpp)
target_include_directories(tavolin_fenetre PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(tavolin_fenetre PUBLIC tavolin_core platform_qt platform_son resources_clip)

add_executable(tavolin ${CMAKE_CURRENT_LIST_DIR}/main_tavolin.cpp)
target_link_libraries(tavolin PRIVATE tavolin_fenetre)
install(TARGETS tavolin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
