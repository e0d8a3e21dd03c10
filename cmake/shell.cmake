# The desktop application `tavrin`: the Qt shell linked with the core, and the
# page built by Vite and packed into an asset table at build time.
find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets Quick WebEngineWidgets WebChannel WebSockets)
find_program(NPM_PROGRAM npm REQUIRED)

# The page: `npm run build:web` into this build's own folder.
set(TAVRIN_WEB_DIST ${CMAKE_CURRENT_BINARY_DIR}/web-dist)
file(GLOB_RECURSE TAVRIN_WEB_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/src/*)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/web-dist.stamp
  COMMAND ${NPM_PROGRAM} run --silent build:web -- --outDir ${TAVRIN_WEB_DIST} --emptyOutDir --logLevel warn
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_CURRENT_BINARY_DIR}/web-dist.stamp
  DEPENDS ${TAVRIN_WEB_SOURCES}
          ${PROJECT_SOURCE_DIR}/web/index.html
          ${PROJECT_SOURCE_DIR}/web/vite.config.ts
          ${PROJECT_SOURCE_DIR}/web/tsconfig.json
          ${PROJECT_SOURCE_DIR}/package-lock.json
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Building the page"
  VERBATIM)

# The asset table generated from the page build.
add_executable(tavrin_pack_assets ${PROJECT_SOURCE_DIR}/src/shell/pack_assets.cpp)
target_link_libraries(tavrin_pack_assets PRIVATE PkgConfig::BROTLI)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/embedded_assets.cpp
  COMMAND tavrin_pack_assets ${TAVRIN_WEB_DIST} ${CMAKE_CURRENT_BINARY_DIR}/embedded_assets.cpp
  DEPENDS tavrin_pack_assets ${CMAKE_CURRENT_BINARY_DIR}/web-dist.stamp
  COMMENT "Packing the page into the asset table"
  VERBATIM)

# The shell without its entry, so that the end-to-end tests can run it over a
# stand-in core.
file(GLOB TAVRIN_SHELL_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/shell/*.cpp)
list(REMOVE_ITEM TAVRIN_SHELL_SOURCES
  ${PROJECT_SOURCE_DIR}/src/shell/main.cpp
  ${PROJECT_SOURCE_DIR}/src/shell/pack_assets.cpp)
add_library(tavrin_shell STATIC ${TAVRIN_SHELL_SOURCES} ${CMAKE_CURRENT_BINARY_DIR}/embedded_assets.cpp)
set_target_properties(tavrin_shell PROPERTIES AUTOMOC ON)
qt_add_resources(tavrin_shell shell_scripts
  PREFIX /shell
  BASE ${PROJECT_SOURCE_DIR}/src/shell
  FILES ${PROJECT_SOURCE_DIR}/src/shell/page_interface.js)
target_link_libraries(tavrin_shell PUBLIC
  tavrin_core
  Qt6::Widgets Qt6::Quick Qt6::WebEngineWidgets Qt6::WebChannel Qt6::WebSockets)
# The core's Shell interface has a member called emit: Qt's keyword macros stay off.
target_compile_definitions(tavrin_shell PUBLIC QT_NO_KEYWORDS)
# On X11 the shell marks its windows for the window manager's dark frame.
pkg_check_modules(XCB IMPORTED_TARGET xcb)
if(XCB_FOUND)
  target_link_libraries(tavrin_shell PRIVATE PkgConfig::XCB)
  target_compile_definitions(tavrin_shell PRIVATE TAVRIN_HAS_XCB)
endif()

# The project folder, where NDI's recording program may lie in vendor/ndi.
configure_file(${PROJECT_SOURCE_DIR}/src/shell/build_folder.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/build_folder.cpp @ONLY)
add_executable(tavrin ${PROJECT_SOURCE_DIR}/src/shell/main.cpp ${CMAKE_CURRENT_BINARY_DIR}/build_folder.cpp)
target_link_libraries(tavrin PRIVATE tavrin_shell)
