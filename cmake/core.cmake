# tavrin_core: everything but the Qt shell. Sources are picked up by folder so
# that a new file needs no edit here.
file(GLOB_RECURSE TAVRIN_CORE_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/*.cpp)
list(FILTER TAVRIN_CORE_SOURCES EXCLUDE REGEX "/src/shell/|/src/main\\.cpp$")

add_library(tavrin_core STATIC ${TAVRIN_CORE_SOURCES})
# The two Beast clients are the slowest objects by far: each compiles alone, so
# that no batch waits for them.
set_source_files_properties(
  ${PROJECT_SOURCE_DIR}/src/net/http_client.cpp ${PROJECT_SOURCE_DIR}/src/net/websocket_client.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
tavrin_compile_in_batches(tavrin_core)
target_include_directories(tavrin_core PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(tavrin_core PUBLIC
  BOOST_ASIO_NO_DEPRECATED
  BOOST_PROCESS_USE_STD_FS)
target_link_libraries(tavrin_core PUBLIC
  Boost::headers
  nlohmann_json::nlohmann_json
  pugixml::pugixml
  OpenSSL::Crypto
  ICU::uc ICU::i18n
  PkgConfig::BROTLI
  PkgConfig::TURBOJPEG
  Threads::Threads
  ${CMAKE_DL_LIBS})
# Only src/platform/rtmidi_ports.cpp includes RtMidi; its header needs none of
# the package's compile flags, so the other objects keep theirs.
target_link_libraries(tavrin_core PRIVATE ${RTMIDI_LINK_LIBRARIES})
# The heavy headers are compiled once per target.
target_precompile_headers(tavrin_core PRIVATE ${PROJECT_SOURCE_DIR}/src/core/pch.hpp)
