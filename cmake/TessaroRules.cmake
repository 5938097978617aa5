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
set(TES_ROOT ${CMAKE_SOURCE_DIR})
include(${TES_RULES_DIR}/SourceParts.cmake)

add_compile_options(
  -Wall -Wextra -Wno-unused-parameter
  -ffp-contract=off
  -fno-gnu-unique
  -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=
)

# Stand-ins for the third-party headers, which only Platform/ includes (tests/ and tools/ may
# too). tes_includes puts them first on the include path of every target outside Platform/, so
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

# The include folders of a target of the tree. Every include is written from the source root
# ("Engine/include/Shader.h"), so the folder is the root: PUBLIC when other targets include the
# target's headers, PRIVATE when only its own sources do. A target outside Platform/ gets the
# stand-ins above first, PRIVATE, so they stop its own sources only.
function(tes_includes name visibility)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT folder MATCHES "^Platform(/|$)")
    target_include_directories(${name} BEFORE PRIVATE ${TES_PLATFORM_ONLY_DIR})
  endif()
  target_include_directories(${name} ${visibility} ${CMAKE_SOURCE_DIR})
endfunction()

# A layer's static library of SOURCES, whose headers the layers above it include.
function(tes_layer_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  tes_includes(${name} PUBLIC)
endfunction()

# Links the layers a layer stands on: PUBLIC those its headers include, PRIVATE those only its
# sources use.
function(tes_link name)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tes_link(${name}): say PUBLIC or PRIVATE before ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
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
  tes_includes(${name} PRIVATE)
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
  tes_includes(${name} PRIVATE)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -Wl,--dynamic-list=${TES_RULES_DIR}/program.dynlist)
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${TES_RULES_DIR}/program.dynlist)
endfunction()
