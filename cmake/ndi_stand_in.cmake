# The stand-in NDI runtime: one shared library "libndi.so.6" per variant, each
# in a folder of its own under ndi-stand-in/ in the build tree:
#   v6/          the working runtime, driven by its scenario file
#   no-cpu/      NDIlib_initialize returns false
#   no-connect/  NDIlib_recv_connect is missing
# The libraries carry no soname, so that a library loaded from one folder is
# never taken for the system's own "libndi.so.6".
set(TAVRIN_NDI_STAND_IN_DIR ${CMAKE_BINARY_DIR}/ndi-stand-in)

function(tavrin_ndi_stand_in target folder)
  add_library(${target} SHARED ${PROJECT_SOURCE_DIR}/tests/peers/ndi_runtime/stand_in_runtime.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PRIVATE nlohmann_json::nlohmann_json)
  target_compile_definitions(${target} PRIVATE ${ARGN})
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME "libndi" SUFFIX ".so.6" NO_SONAME ON
    CXX_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY ${TAVRIN_NDI_STAND_IN_DIR}/${folder})
  add_dependencies(tavrin_peers ${target})
endfunction()

tavrin_ndi_stand_in(tavrin_ndi_stand_in v6)
tavrin_ndi_stand_in(tavrin_ndi_stand_in_no_cpu no-cpu STAND_IN_INITIALIZE_FAILS)
tavrin_ndi_stand_in(tavrin_ndi_stand_in_no_connect no-connect STAND_IN_WITHOUT_RECV_CONNECT)

# The stand-in for NDI's recording program, in recorder/ under the same
# folder, so that tests find it through TAVRIN_NDI_STAND_IN_DIR too.
add_executable(tavrin_recorder_stand_in ${PROJECT_SOURCE_DIR}/tests/peers/recording_program/stand_in_recorder.cpp)
target_link_libraries(tavrin_recorder_stand_in PRIVATE nlohmann_json::nlohmann_json)
set_target_properties(tavrin_recorder_stand_in PROPERTIES
  OUTPUT_NAME "ndi-record"
  RUNTIME_OUTPUT_DIRECTORY ${TAVRIN_NDI_STAND_IN_DIR}/recorder)
add_dependencies(tavrin_peers tavrin_recorder_stand_in)
