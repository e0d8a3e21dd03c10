# One GoogleTest executable per folder of tests/<label>/<folder>, labelled by
# <label> (unit, integration, netns). A test file needs no edit here.
find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB TAVRIN_PEER_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/tests/peers/*.cpp ${PROJECT_SOURCE_DIR}/tests/support/*.cpp)
add_library(tavrin_peers STATIC ${TAVRIN_PEER_SOURCES})
target_include_directories(tavrin_peers PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(tavrin_peers PUBLIC tavrin_core GTest::gtest GTest::gmock)
target_precompile_headers(tavrin_peers REUSE_FROM tavrin_core)

foreach(label unit integration netns)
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
    set(target ${label}_${name})
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE tavrin_peers GTest::gtest_main)
    target_precompile_headers(${target} REUSE_FROM tavrin_core)
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS ${label} TIMEOUT 120)
  endforeach()
endforeach()
