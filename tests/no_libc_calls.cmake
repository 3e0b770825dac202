# Fails if the library refers to any function it does not define, beyond the compiler's own
# runtime: libgcc's CPU detection for the per-level kernels, the sanitizers' hooks (UBSan's
# function check names one C++ type-info table) and the GOT.
execute_process(COMMAND ${NM} -u ${LIBRARY} OUTPUT_VARIABLE undefined RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
execute_process(COMMAND ${NM} --defined-only ${LIBRARY} OUTPUT_VARIABLE defined)
string(REGEX MATCHALL "[^\n]+" lines "${undefined}")
set(foreign)
foreach(line IN LISTS lines)
  if(line MATCHES "^ +U ([^ ]+)$")
    set(sym ${CMAKE_MATCH_1})
    if(NOT sym MATCHES "^(_GLOBAL_OFFSET_TABLE_|__cpu_features2|__cpu_indicator_init|__cpu_model|__(asan|ubsan|sanitizer|sancov)_.*|_ZTVN10__cxxabiv120__function_type_infoE)$"
       AND NOT defined MATCHES " [TtWi] ${sym}\n")
      list(APPEND foreign ${sym})
    endif()
  endif()
endforeach()
if(foreign)
  list(REMOVE_DUPLICATES foreign)
  message(FATAL_ERROR "the library calls outside itself: ${foreign}")
endif()
message(STATUS "no calls outside the library")
