# Google Benchmark measurements: one executable per file in bench/, built when
# TAVRIN_BENCH is on (best in a Release tree). They drive the stand-in peers of
# tests/peers, so the test suites must be on as well.
option(TAVRIN_BENCH "Build the benchmarks in bench/" OFF)
if(TAVRIN_BENCH)
  if(NOT TARGET tavrin_peers)
    message(FATAL_ERROR "TAVRIN_BENCH needs TAVRIN_TESTS=ON: the benchmarks use the stand-in peers")
  endif()
  find_package(benchmark REQUIRED)
  file(GLOB TAVRIN_BENCH_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*.cpp)
  # Every program carries the wall-clock watchdog.
  add_library(tavrin_bench_watchdog OBJECT ${PROJECT_SOURCE_DIR}/bench/support/watchdog.cpp)
  foreach(source ${TAVRIN_BENCH_SOURCES})
    get_filename_component(name ${source} NAME_WE)
    add_executable(bench_${name} ${source} $<TARGET_OBJECTS:tavrin_bench_watchdog>)
    target_link_libraries(bench_${name} PRIVATE tavrin_peers benchmark::benchmark)
    target_precompile_headers(bench_${name} REUSE_FROM tavrin_core)
  endforeach()
endif()
