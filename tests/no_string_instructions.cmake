# A sanitized build of LIBRARY runs no string instruction (rep movs, rep stos), whose accesses
# the sanitizer cannot see: every byte the library reads or writes is instrumented.
execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${LIBRARY} OUTPUT_VARIABLE dump
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]*rep[a-z]*[ \t]+(movs|stos)[^\n]*" found "${dump}")
if(found)
  message(FATAL_ERROR "string instructions in a sanitized build:\n${found}")
endif()
string(REGEX MATCHALL "\n[0-9a-f]+ <" functions "${dump}")
list(LENGTH functions n)
message(STATUS "no string instructions in ${n} functions")
