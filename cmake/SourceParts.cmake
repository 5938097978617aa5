# The one list of a layer's sources, which the layer's library and the fuzz build
# (tests/fuzz) both read. A layer keeps it in its Sources.cmake, by part:
#
#   tes_source_parts(engine FOLDER Engine/source
#     PART images TgaImage.cpp WalImage.cpp
#     PART materials Shader.cpp Layer.cpp)
#
# sets engine_images and engine_materials to the parts' files and engine_sources to all of
# them, as full paths under TES_ROOT. Every C or C++ file of the folder must be in one part, so
# a file added to the folder and not to the list stops the configuration instead of the link.
function(tes_source_parts layer)
  cmake_parse_arguments(ARG "" "FOLDER" "" ${ARGN})
  set(dir ${TES_ROOT}/${ARG_FOLDER})
  set(all)
  set(parts)
  set(part)
  set(naming FALSE)
  foreach(word IN LISTS ARG_UNPARSED_ARGUMENTS)
    if(word STREQUAL "PART")
      set(naming TRUE)
    elseif(naming)
      set(part ${word})
      list(APPEND parts ${part})
      set(files_${part})
      set(naming FALSE)
    elseif(NOT part)
      message(FATAL_ERROR "${ARG_FOLDER}'s sources: ${word} comes before the first PART")
    else()
      list(APPEND files_${part} ${dir}/${word})
      list(APPEND all ${dir}/${word})
    endif()
  endforeach()

  # The build checks the folder again whenever it runs; a script (the list's own test) cannot.
  set(watch CONFIGURE_DEPENDS)
  if(CMAKE_SCRIPT_MODE_FILE)
    set(watch)
  endif()
  file(GLOB found ${watch} ${dir}/*.cpp ${dir}/*.c)
  foreach(file IN LISTS found)
    if(NOT file IN_LIST all)
      file(RELATIVE_PATH shown ${TES_ROOT} ${file})
      message(FATAL_ERROR "${shown} is in no part of ${ARG_FOLDER}'s sources (Sources.cmake)")
    endif()
  endforeach()
  foreach(file IN LISTS all)
    if(NOT EXISTS ${file})
      file(RELATIVE_PATH shown ${TES_ROOT} ${file})
      message(FATAL_ERROR "${shown}, listed in ${ARG_FOLDER}'s sources (Sources.cmake), does not exist")
    endif()
  endforeach()

  foreach(part IN LISTS parts)
    set(${layer}_${part} ${files_${part}} PARENT_SCOPE)
  endforeach()
  set(${layer}_sources ${all} PARENT_SCOPE)
endfunction()
