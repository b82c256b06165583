# The web page: radarscope.js and radarscope.wasm, built with Emscripten, and the
# page around them (index.html, page.js, page.css), all in site/ of the build folder.
# Included from the top CMakeLists.txt when the toolchain is Emscripten's.

file(GLOB WEB_PLATFORM_SOURCES CONFIGURE_DEPENDS
  src/platform/*.cpp src/platform/raster/*.cpp src/platform/input/*.cpp src/platform/web/*.cpp)
list(FILTER WEB_PLATFORM_SOURCES EXCLUDE REGEX "/(RealMachine|Png|CommandLine|web/main)\\.cpp$")
# The PC key codes of a key press: shared with the window.
list(APPEND WEB_PLATFORM_SOURCES src/platform/window/WindowKeys.cpp src/platform/audio/SpeakerDriver.cpp)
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
