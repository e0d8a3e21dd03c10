# The GoogleTest suites of tests/<label>/<folder>, labelled by <label> (unit,
# integration, netns). A test file needs no edit here.
find_package(GTest REQUIRED)
include(GoogleTest)
set(TAVRIN_TSAN_SUITES core channel tally ndi)
# The suites that start JACK servers.
set(TAVRIN_JACK_SUITES "RtMidiPorts.*")

file(GLOB TAVRIN_PEER_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/tests/peers/*.cpp ${PROJECT_SOURCE_DIR}/tests/support/*.cpp)
add_library(tavrin_peers STATIC ${TAVRIN_PEER_SOURCES})
target_include_directories(tavrin_peers PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(tavrin_peers PUBLIC tavrin_core GTest::gtest GTest::gmock)
target_precompile_headers(tavrin_peers REUSE_FROM tavrin_core)
# The stand-ins built on Beast compile alone, as the core's Beast clients do.
# So does the shared NDI log: it registers a test environment, which only the
# programs that use the file may link.
set_source_files_properties(
  ${PROJECT_SOURCE_DIR}/tests/peers/obs_server.cpp ${PROJECT_SOURCE_DIR}/tests/peers/ws_peer_connection.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/shared_ndi_log.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
tavrin_compile_in_batches(tavrin_peers)
include(${CMAKE_CURRENT_LIST_DIR}/ndi_stand_in.cmake)

# Each folder of tests/<label>/ compiles as an object library <label>_<folder>,
# and the folders of a label link into one program, <label>_tests: one link of
# the core per label rather than one per folder. A folder whose tests point the
# process's NDI log at one shared file (support/shared_ndi_log) links into a
# program of its own, <label>_<folder>_tests: the other folders' tests read
# that log where the application's set-up puts it.
set(TAVRIN_SHARED_NDI_LOG_FOLDERS integration/commands)
# The labels whose tests take longest come first, so that a run without
# timings from an earlier one (a fresh clone) starts them first and the short
# unit tests fill its end.
set(programs "")
foreach(label netns integration unit)
  file(GLOB folders LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/tests/${label}/*)
  foreach(folder ${folders})
    if(NOT IS_DIRECTORY ${folder})
      continue()
    endif()
    get_filename_component(name ${folder} NAME)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
    if(NOT sources)
      continue()
    endif()
    # Under ThreadSanitizer: the unit and integration suites of the async
    # toolkit, the channel engine, the tally sources and NDI.
    if(TAVRIN_TSAN AND (label STREQUAL "netns" OR NOT name IN_LIST TAVRIN_TSAN_SUITES))
      continue()
    endif()
    set(part ${label}_${name})
    add_library(${part} OBJECT ${sources})
    target_link_libraries(${part} PUBLIC tavrin_peers)
    target_precompile_headers(${part} REUSE_FROM tavrin_core)
    tavrin_compile_in_batches(${part})
    set(program ${label}_tests)
    if("${label}/${name}" IN_LIST TAVRIN_SHARED_NDI_LOG_FOLDERS)
      set(program ${part}_tests)
    endif()
    if(NOT program IN_LIST programs)
      list(APPEND programs ${program})
      set(label_of_${program} ${label})
    endif()
    list(APPEND parts_of_${program} ${part})
  endforeach()
endforeach()

foreach(program ${programs})
  set(label ${label_of_${program}})
  add_executable(${program})
  target_link_libraries(${program} PRIVATE ${parts_of_${program}} tavrin_peers GTest::gtest_main)
  # Tests find the scripts beside them and the npm packages through
  # TAVRIN_SOURCE_DIR, and the stand-in NDI runtime through
  # TAVRIN_NDI_STAND_IN_DIR: environment values keep the checkout's path out
  # of the objects, so ccache serves every clone. (The second is set as a
  # modification: a list in ENVIRONMENT does not survive test discovery.)
  set(properties LABELS ${label} TIMEOUT 120
      ENVIRONMENT "TAVRIN_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
      ENVIRONMENT_MODIFICATION "TAVRIN_NDI_STAND_IN_DIR=set:${TAVRIN_NDI_STAND_IN_DIR}")
  # Listing a sanitized test program on a loaded machine can take longer than
  # the default five seconds.
  set(discovery DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  if(program STREQUAL "integration_tests")
    # The MIDI tests' JACK servers start one at a time: two started at the
    # same moment on a busy machine were seen to fail together.
    gtest_discover_tests(${program} ${discovery} TEST_FILTER "-${TAVRIN_JACK_SUITES}"
      PROPERTIES ${properties})
    gtest_discover_tests(${program} ${discovery} TEST_FILTER "${TAVRIN_JACK_SUITES}"
      PROPERTIES ${properties} RESOURCE_LOCK jack)
  else()
    gtest_discover_tests(${program} ${discovery} PROPERTIES ${properties})
  endif()
endforeach()

# The page's own tests (Vitest), and the end-to-end tests: the application run
# offscreen or under Xvfb and driven by Playwright over CDP, one test per file
# of tests/e2e/. Each browser test takes seconds on a quiet machine; the wide
# limits are for a machine with few cores running every test at once. A browser
# test runs the application, its web engine and a test browser: it counts as
# two jobs, and `make test` gives the page's tests one job per core (at least
# four): one application runs per two cores, and two at once on a smaller machine.
if(TARGET tavrin)
  add_test(NAME web_page COMMAND ${NPM_PROGRAM} run --silent test:web WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  set_tests_properties(web_page PROPERTIES LABELS web TIMEOUT 900 PROCESSORS 4)

  add_executable(tavrin_e2e_app ${PROJECT_SOURCE_DIR}/tests/e2e/stand_in_core.cpp)
  target_link_libraries(tavrin_e2e_app PRIVATE tavrin_shell)
  find_program(NODE_PROGRAM node REQUIRED)
  file(GLOB e2e_tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/e2e/*.test.mjs)
  foreach(test ${e2e_tests})
    get_filename_component(name ${test} NAME_WE)
    add_test(NAME e2e_${name} COMMAND ${NODE_PROGRAM} --test ${test} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    set_tests_properties(e2e_${name} PROPERTIES
      LABELS e2e TIMEOUT 900 PROCESSORS 2
      ENVIRONMENT "TAVRIN_EXE=$<TARGET_FILE:tavrin>;TAVRIN_E2E_APP=$<TARGET_FILE:tavrin_e2e_app>")
  endforeach()
  # What the page's tests run: `make test` builds only these in the debug tree,
  # since the sanitizer tree runs the other suites.
  add_custom_target(page_test_programs)
  add_dependencies(page_test_programs tavrin tavrin_e2e_app
    tavrin_ndi_stand_in tavrin_ndi_stand_in_no_cpu tavrin_ndi_stand_in_no_connect tavrin_recorder_stand_in)
  # Its key presses go to real file dialogs, which a starved machine opens and
  # closes late: it runs alone.
  set_tests_properties(e2e_show_files PROPERTIES RUN_SERIAL TRUE)
  # Without timings from an earlier run (a fresh clone), ctest starts the
  # tests of the highest COST first: the one that runs alone, then the longest,
  # so that the short ones fill the end.
  set_tests_properties(e2e_show_files PROPERTIES COST 3)
  set_tests_properties(web_page e2e_ndi_view e2e_visca_channel PROPERTIES COST 2)
  set_tests_properties(e2e_menu e2e_single_instance e2e_strip e2e_style e2e_toolbar PROPERTIES COST 1)
endif()
