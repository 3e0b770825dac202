# Fails if the library refers to any function or data it does not define, beyond the compiler's
# own runtime: libgcc's CPU detection for the per-level kernels and its out-of-line atomics
# (aarch64), the sanitizers' hooks and the GOT. ALLOW, if given, lists further names a build may
# call: a plain build's compiler turns fill loops into calls of memset, and with the stack
# protector on (as distributions build) the compiler calls the C library's __stack_chk_fail
# when a function finds its stack overwritten.
# The one exception is abort_handler_s, which ends the process with write and abort: those two
# are allowed in its own module and nowhere else. (A shared library no longer shows which module
# refers to what; the static build's run of this check pins them to the one module.)
execute_process(COMMAND ${NM} -u ${LIBRARY} OUTPUT_VARIABLE undefined RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
execute_process(COMMAND ${NM} --defined-only ${LIBRARY} OUTPUT_VARIABLE defined)
string(REGEX MATCHALL "[^\n]+" lines "${undefined}")
set(foreign)
set(module "")
set(abort_handler_calls)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+\\.o):$")
    set(module ${CMAKE_MATCH_1})
  elseif(line MATCHES "^ +U ([^ @]+)(@.*)?$")
    set(sym ${CMAKE_MATCH_1})
    list(FIND ALLOW "${sym}" allowed)
    if(allowed GREATER -1)
      continue()
    endif()
    if(sym MATCHES "^(_GLOBAL_OFFSET_TABLE_|__cpu_features2|__cpu_indicator_init|__cpu_model|__aarch64_(cas|swp|ld(add|clr|eor|set))[0-9]+_(relax|acq|rel|acq_rel)|__(asan|ubsan|tsan|sanitizer|sancov)_.*)$"
       OR defined MATCHES " [TtWiDdBb] ${sym}\n")
      continue()
    endif()
    if(sym MATCHES "^(write|abort)$" AND (module MATCHES "^abort_handler_s\\." OR module STREQUAL ""))
      list(APPEND abort_handler_calls ${sym})
      continue()
    endif()
    list(APPEND foreign "${sym}${CMAKE_MATCH_2} (${module})")
  endif()
endforeach()
if(foreign)
  list(REMOVE_DUPLICATES foreign)
  message(FATAL_ERROR "the library calls outside itself: ${foreign}")
endif()
message(STATUS "no calls outside the library but abort_handler_s's ${abort_handler_calls}")
