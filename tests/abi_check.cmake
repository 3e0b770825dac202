# abidiff between the ABI baseline BASELINE (abixml) and the shared library LIBRARY, built with
# debug information; HEADERS is the folder of the public headers, whose types alone are the
# ABI's. Fails on any removed or changed function, variable or type, and on a function added to
# a version node that the baseline already has (a released node never grows: a program linked
# against it would not run on the release it names); a function added with a node of its own
# passes.
cmake_minimum_required(VERSION 3.25)
if(NOT ABIDIFF)
  message("SKIPPED: abidiff not found (Debian: apt-get install abigail-tools)")
  return()
endif()
execute_process(COMMAND ${ABIDIFF} --headers-dir2 ${HEADERS} --drop-private-types
                        ${BASELINE} ${LIBRARY}
                RESULT_VARIABLE rc OUTPUT_VARIABLE report ERROR_VARIABLE report)
message(STATUS "abidiff ${BASELINE} ${LIBRARY}: exit status ${rc}\n${report}")
# The exit status is a bit mask: 1 an error, 2 a usage error, 4 a change, 8 an incompatible one.
if(NOT rc MATCHES "^[0-9]+$" OR rc GREATER_EQUAL 16)
  message(FATAL_ERROR "abidiff did not run: ${rc}")
endif()
math(EXPR failed "${rc} & 11")
if(NOT failed EQUAL 0)
  message(FATAL_ERROR "abidiff: an error or an incompatible change (exit status ${rc})")
endif()
if(rc EQUAL 0)
  message(STATUS "the library's ABI is the baseline's")
  return()
endif()

# A change: acceptable only if every count of removed and changed interfaces is zero.
set(failures)
string(REGEX MATCHALL "[0-9]+ Removed|[0-9]+ Changed|[0-9]+ Added[^,\n]*" counts "${report}")
if(NOT counts)
  list(APPEND failures "no changes summary in the report")
endif()
foreach(count IN LISTS counts)
  if(count MATCHES "^([0-9]+) (Removed|Changed)$" AND NOT CMAKE_MATCH_1 EQUAL 0)
    list(APPEND failures "${count}")
  endif()
endforeach()
file(READ ${BASELINE} baseline)
string(REGEX MATCHALL " version='[^']+'" old_nodes "${baseline}")
list(REMOVE_DUPLICATES old_nodes)
string(REGEX MATCHALL "\\[A\\] [^\n]*" added "${report}")
foreach(line IN LISTS added)
  if(NOT line MATCHES "{([^@}]+)@@?([^}]+)}")
    list(APPEND failures "an added interface without a version node: ${line}")
  elseif(" version='${CMAKE_MATCH_2}'" IN_LIST old_nodes)
    list(APPEND failures "${CMAKE_MATCH_1} added to ${CMAKE_MATCH_2}, a node of the baseline")
  endif()
endforeach()
if(failures)
  list(JOIN failures "\n" failures)
  message(FATAL_ERROR "incompatible with the baseline:\n${failures}")
endif()
message(STATUS "only additions, each in a version node of its own")
