# Build rules shared by every deliverable of the engine.
#
# All code is compiled with one set of flags, so the records and interfaces that cross
# between the program and its libraries have one layout everywhere.

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

set(TES_RULES_DIR ${CMAKE_CURRENT_LIST_DIR})

add_compile_options(
  -Wall -Wextra -Wno-unused-parameter
  -ffp-contract=off
  -fno-gnu-unique
  -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=
)
include_directories(${CMAKE_SOURCE_DIR})

# Stand-ins for the third-party headers, which only Platform/ includes (tests/ and tools/ may
# too). The top CMakeLists.txt puts them first on the include path of every other folder, so
# a file there that includes one of them stops the build. The platform library links the
# libraries PRIVATE, so their own include paths do not reach other folders either.
set(TES_PLATFORM_ONLY_DIR ${CMAKE_BINARY_DIR}/platform-only)
foreach(header SDL.h SDL2/SDL.h lua.h lualib.h lauxlib.h lua.hpp lua5.1/lua.h lua5.1/lualib.h
    lua5.1/lauxlib.h lua5.1/lua.hpp AL/al.h AL/alc.h AL/alext.h sndfile.h jpeglib.h zlib.h SDL_syswm.h
    X11/Xlib.h X11/Xlib-xcb.h xcb/xcb.h)
  file(CONFIGURE OUTPUT ${TES_PLATFORM_ONLY_DIR}/${header}
    CONTENT "#error \"<${header}> is included only inside Platform/\"\n")
endforeach()

# The sanitised build (scripts/test) optimises at -O1: the reports stay exact, and the
# instrumented code builds far faster than at -O2. tests/CMakeLists.txt builds the test code
# itself without optimisation.
if(TES_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
    $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
  add_link_options(-fsanitize=address,undefined)
endif()

# Collects the C++ sources of the folders in DIRS (without the files named in EXCLUDE) into
# a static library; folders without sources yet give an interface library.
function(tes_glob_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${ex})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
  else()
    add_library(${name} INTERFACE)
  endif()
endfunction()

# Links a library made by tes_glob_library, whatever kind it turned out to be.
function(tes_link name)
  get_target_property(kind ${name} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${name} INTERFACE ${ARGN})
  else()
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
endfunction()

# A library that the program loads by name: no "lib" prefix, ".so" suffix, nothing exported
# but its Create.../Delete... functions, its own copy of everything it links statically,
# and every symbol resolved at link time. It never links the program's layers or the
# program's platform state (Platform/CMakeLists.txt); tests/layers checks the built library.
function(tes_add_plugin name)
  cmake_parse_arguments(ARG "" "OUTPUT_NAME" "SOURCES;LIBS" ${ARGN})
  foreach(lib IN ITEMS tes_platform_program tes_kernel tes_shell tes_engine tes_animation tes_game tes_sound)
    if(lib IN_LIST ARG_LIBS)
      message(FATAL_ERROR "${name}: a loadable library must not link ${lib}, which is the program's")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY TES_LOADABLE_LIBRARIES ${name})
  add_library(${name} SHARED ${ARG_SOURCES})
  if(NOT ARG_OUTPUT_NAME)
    set(ARG_OUTPUT_NAME ${name})
  endif()
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so" OUTPUT_NAME ${ARG_OUTPUT_NAME})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE
    -Wl,-Bsymbolic
    -Wl,--no-undefined
    -Wl,--version-script=${TES_RULES_DIR}/plugin.map)
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${TES_RULES_DIR}/plugin.map)
endfunction()

# The program exports only the sound kit's ZS_ functions to the libraries it loads.
function(tes_add_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -Wl,--dynamic-list=${TES_RULES_DIR}/program.dynlist)
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${TES_RULES_DIR}/program.dynlist)
endfunction()
