# Fails unless LIBRARY defines exactly the dynamic symbols listed in EXPECTED.
#   cmake -DNM=<nm> -DLIBRARY=<file> -DEXPECTED=<a;b> -P CheckExports.cmake
execute_process(
  COMMAND ${NM} -D --defined-only --format=posix ${LIBRARY}
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(found)
foreach(entry IN LISTS lines)
  if(entry STREQUAL "")
    continue()
  endif()
  string(REGEX REPLACE " .*" "" symbol "${entry}")
  list(APPEND found ${symbol})
endforeach()
list(SORT found)
set(wanted ${EXPECTED})
list(SORT wanted)
if(NOT found STREQUAL wanted)
  message(FATAL_ERROR "${LIBRARY} exports\n${listing}\nexpected only: ${wanted}")
endif()
message(STATUS "${LIBRARY} exports only ${wanted}")
