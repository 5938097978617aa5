# Checks which folders each folder of the tree includes from.
#   cmake -DROOT=<tree> [-DEXPECTED=<file: header;...>] -P CheckIncludes.cmake
# Without EXPECTED it fails on any include the rules below refuse; with EXPECTED it fails
# unless the refused includes are exactly those (its own test, over tests/layers/fixture).
cmake_minimum_required(VERSION 3.24)

# Each folder, and the folders (or single headers) it may include from: a layer includes only
# the layers below it, which it links. The animated models keep their managers in the resource
# slots, the headers of Engine/include that the engine and the models both stand on (their
# library is tes_resource_slots). tests/ and tools/ may include anything.
string(JOIN " " resource_slots Engine/include/ResourceMng.h Engine/include/ResourceSlot.h
  Engine/include/DynArray.h Engine/include/MemZero.h)
set(rules
  "Common: Common"
  "Platform: Common Platform"
  "Kernel: Common Platform Kernel"
  "Lumora: Common Platform Lumora"
  "Engine: Common Platform Kernel Engine Animation"
  "Animation: Common Platform Kernel ${resource_slots} Animation"
  "Sound: Common Platform Kernel Sound"
  "Game: Common Platform Kernel Engine Animation Sound Game"
  "Tessaro: Common Platform Kernel Engine Animation Sound Game Tessaro"
  "Server: Common Platform Server"
  "Client: Common Platform Client"
  "UI: Common Platform UI"
)
set(project_folders Common Platform Kernel Lumora Engine Animation Sound Game Tessaro Server
  Client UI tests tools scripts)

# Third-party headers: only Platform/ includes them; the OpenGL headers the renderer too.
set(third_party "^(SDL2?/|SDL[._]|X11/|xcb/|lua|lauxlib\\.h|lualib\\.h|AL/|sndfile\\.h|jpeglib\\.h|jconfig\\.h|jmorecfg\\.h|zlib\\.h|zconf\\.h)")
set(opengl "^GL/")

# A layer's source/ folder is its own. Another layer includes only what the layer shows: its
# include/ folder, or the headers at the top of its folder; and the headers of include/ show
# nothing of source/. The program's wiring file, which hands the layers' module rows to the
# kernel, is the one file that reaches into their source/ folders.
set(inner "^([A-Za-z]+)/source/")
set(face "^[A-Za-z]+/include/")
set(wiring_file Tessaro/Main.cpp)

set(refused)
foreach(rule IN LISTS rules)
  string(REGEX MATCH "^([A-Za-z]+): (.*)$" _ "${rule}")
  set(folder ${CMAKE_MATCH_1})
  string(REPLACE " " ";" allowed "${CMAKE_MATCH_2}")
  file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE ${ROOT}
    ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.hpp ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.c)
  list(SORT sources)
  foreach(source IN LISTS sources)
    file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS lines)
      string(REGEX MATCH "include[ \t]*[<\"]([^>\"]+)[>\"]" _ "${line}")
      set(header ${CMAKE_MATCH_1})
      set(bad FALSE)
      if(header MATCHES "${third_party}")
        if(NOT folder STREQUAL "Platform")
          set(bad TRUE)
        endif()
      elseif(header MATCHES "${opengl}")
        if(NOT folder MATCHES "^(Platform|Lumora)$")
          set(bad TRUE)
        endif()
      elseif(header MATCHES "^([A-Za-z]+)/")
        set(top ${CMAKE_MATCH_1})
        if(top IN_LIST project_folders AND NOT top IN_LIST allowed AND NOT header IN_LIST allowed)
          set(bad TRUE)
        endif()
      endif()
      if(NOT bad AND header MATCHES "${inner}" AND NOT source STREQUAL wiring_file)
        set(owner ${CMAKE_MATCH_1})
        if(NOT owner STREQUAL folder OR source MATCHES "${face}")
          set(bad TRUE)
        endif()
      endif()
      if(bad)
        list(APPEND refused "${source}: ${header}")
      endif()
    endforeach()
  endforeach()
endforeach()

list(JOIN refused "\n  " listing)
if(DEFINED EXPECTED)
  set(wanted ${EXPECTED})
  list(SORT wanted)
  list(SORT refused)
  if(NOT refused STREQUAL wanted)
    list(JOIN wanted "\n  " expected)
    message(FATAL_ERROR "refused:\n  ${listing}\nexpected:\n  ${expected}")
  endif()
  message(STATUS "refused exactly the expected includes")
elseif(refused)
  message(FATAL_ERROR "includes across the layers' rules (tests/layers/CheckIncludes.cmake):\n  ${listing}")
else()
  message(STATUS "every folder includes only what it may")
endif()
