# One function for every test program of tests/.
#
#   clip_ajouter_test(<cible>
#       SOURCES <fichier>...        sources of the test program
#       [LIENS <cible>...]          libraries it links (the test-support ones included)
#       [FENETRE]                   a window test: QApplication main of tests_qt_commun, moc
#       [PREFIXE <texte>]           put before every CTest name of the program
#       [DEFINITIONS <def>...]      compile definitions (paths of programs, folders)
#       [DEPEND <cible>...]         programs the tests run, built before them
#       [DELAI <secondes>]          time-out of each test, 120 unless given
#       [SEUL <filtre>])            the tests this GoogleTest filter names run alone (real-time sound
#                                   through a server, which a loaded machine breaks up)
#
# Every test runs with offscreen Qt, SDL's dummy sound driver and a HOME and
# XDG folders of its own (made fresh by the test main, removed at its end);
# the names are the GoogleTest names, parameter values left out.
include(GoogleTest)

function(clip_ajouter_test cible)
  cmake_parse_arguments(PARSE_ARGV 1 arg "FENETRE" "PREFIXE;DELAI;SEUL" "SOURCES;LIENS;DEFINITIONS;DEPEND")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_SOURCES)
    message(FATAL_ERROR "clip_ajouter_test(${cible}) : arguments ${arg_UNPARSED_ARGUMENTS}, sources « ${arg_SOURCES} »")
  endif()
  if(NOT arg_DELAI)
    set(arg_DELAI 120)
  endif()

  add_executable(${cible} ${arg_SOURCES})
  if(arg_FENETRE)
    target_link_libraries(${cible} PRIVATE ${arg_LIENS} tests_qt_commun)
    set_target_properties(${cible} PROPERTIES AUTOMOC ON)
  else()
    target_link_libraries(${cible} PRIVATE ${arg_LIENS} tests_principal)
  endif()
  if(arg_DEFINITIONS)
    target_compile_definitions(${cible} PRIVATE ${arg_DEFINITIONS})
  endif()
  if(arg_DEPEND)
    add_dependencies(${cible} ${arg_DEPEND})
  endif()

  set(filtre)
  if(arg_SEUL)
    set(filtre TEST_FILTER "-${arg_SEUL}")
    gtest_discover_tests(${cible}
      TEST_PREFIX "${arg_PREFIXE}"
      NO_PRETTY_VALUES
      DISCOVERY_TIMEOUT 30
      TEST_FILTER "${arg_SEUL}"
      PROPERTIES
        RUN_SERIAL TRUE
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SDL_AUDIODRIVER=dummy"
        TIMEOUT ${arg_DELAI})
  endif()
  gtest_discover_tests(${cible}
    TEST_PREFIX "${arg_PREFIXE}"
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 30
    ${filtre}
    PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SDL_AUDIODRIVER=dummy"
      TIMEOUT ${arg_DELAI})
endfunction()
