# Ostrevy, the window over the analysis library.
if(TARGET ostrevy_core AND TARGET resources_clip)
  add_library(ostrevy_fenetre STATIC Unit1.cpp Unit1.h)
  target_include_directories(ostrevy_fenetre PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(ostrevy_fenetre PUBLIC ostrevy_core platform_barre platform_qt resources_clip Qt6::Widgets)

  add_executable(ostrevy main_ostrevy.cpp)
  target_link_libraries(ostrevy PRIVATE ostrevy_fenetre platform_version)
  install(TARGETS ostrevy RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
