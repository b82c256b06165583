# The web page: radarscope.js and radarscope.wasm, built with Emscripten, and the
# page around them (index.html, page.js, page.css), all in site/ of the build folder.
# Included from the top CMakeLists.txt when the toolchain is Emscripten's.

file(GLOB WEB_PLATFORM_SOURCES CONFIGURE_DEPENDS
  src/platform/*.cpp src/platform/raster/*.cpp src/platform/input/*.cpp src/platform/web/*.cpp)
list(FILTER WEB_PLATFORM_SOURCES EXCLUDE REGEX "/(RealMachine|Png|CommandLine|web/main|web/NodeZlib)\.cpp$")
# The PC key codes of a key press: shared with the window.
list(APPEND WEB_PLATFORM_SOURCES src/platform/window/WindowKeys.cpp src/platform/audio/SpeakerDriver.cpp
  src/platform/audio/QuietSpeaker.cpp)
add_library(platform STATIC ${WEB_PLATFORM_SOURCES})
target_include_directories(platform PUBLIC src)
# <source_location>, which the toolchain's C++ library lacks.
include(CheckIncludeFileCXX)
check_include_file_cxx(source_location HAVE_SOURCE_LOCATION -std=c++20)
if(NOT HAVE_SOURCE_LOCATION)
  target_include_directories(platform SYSTEM BEFORE PUBLIC src/platform/web/compat)
endif()

file(GLOB PROGRAM_SOURCES CONFIGURE_DEPENDS src/prelude/*.cpp src/radar/*.cpp src/Program.cpp)
add_library(program STATIC ${PROGRAM_SOURCES})
target_link_libraries(program PUBLIC platform)

set(SITE_DIR ${CMAKE_BINARY_DIR}/site)
add_executable(radarscope src/platform/web/main.cpp)
target_link_libraries(radarscope PRIVATE program)
set_target_properties(radarscope PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${SITE_DIR})
target_link_options(radarscope PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=16384
  -sENVIRONMENT=web -sINITIAL_MEMORY=16777216 -sALLOW_MEMORY_GROWTH=0
  -sEXPORTED_FUNCTIONS=_main,_WebKeyDown,_WebKeyBuffer,_WebKeyBufferSize,_WebPollCount
  -sEXPORTED_RUNTIME_METHODS=ccall)

set(PAGE_FILES index.html page.js page.css)
foreach(file ${PAGE_FILES})
  configure_file(src/platform/web/page/${file} ${SITE_DIR}/${file} COPYONLY)
endforeach()

# The page's icons (favicon and touch icons), made as the desktop's are: the icon
# maker runs the program on the simulated machine, here built for node, which the
# toolchain runs on. It throws to end a run, so it is built with exceptions.
add_library(icon_program STATIC ${PROGRAM_SOURCES} ${WEB_PLATFORM_SOURCES} src/platform/sim/SimMachine.cpp
  src/platform/raster/Png.cpp src/platform/web/NodeZlib.cpp)
target_include_directories(icon_program PUBLIC src)
if(NOT HAVE_SOURCE_LOCATION)
  target_include_directories(icon_program SYSTEM BEFORE PUBLIC src/platform/web/compat)
endif()
target_compile_options(icon_program PUBLIC -fexceptions)
add_executable(make_icons packaging/make_icons.cpp)
target_link_libraries(make_icons PRIVATE icon_program)
# Compiled at once: the toolchain would fetch() the wasm, which node takes for a URL.
target_link_options(make_icons PRIVATE -fexceptions -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1
  -sWASM_ASYNC_COMPILATION=0)
set(WEB_ICON_SIZES 32 180 192)
set(WEB_ICON_FILES)
foreach(size ${WEB_ICON_SIZES})
  list(APPEND WEB_ICON_FILES ${SITE_DIR}/icon-${size}.png)
endforeach()
add_custom_command(OUTPUT ${WEB_ICON_FILES}
  COMMAND node $<TARGET_FILE:make_icons> ${CMAKE_BINARY_DIR}/icons ${WEB_ICON_SIZES}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/icons/hicolor/32x32/apps/radarscope.png ${SITE_DIR}/icon-32.png
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/icons/hicolor/180x180/apps/radarscope.png ${SITE_DIR}/icon-180.png
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/icons/hicolor/192x192/apps/radarscope.png ${SITE_DIR}/icon-192.png
  DEPENDS make_icons
  COMMENT "Drawing the page's icons")
add_custom_target(page_icons ALL DEPENDS ${WEB_ICON_FILES})
