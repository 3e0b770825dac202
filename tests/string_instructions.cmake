# Whether LIBRARY's kernels run the string instructions. EXPECT=present: both rep movsb and
# rep stos (the _erms variants' long copies and fills). EXPECT=absent: no rep movs (the copies
# and moves of the other variants), and with STOS=absent no rep stos either (a sanitized build).
# The compilers may clear a stack temporary with rep stos of their own accord, so only a
# sanitized build, which runs no inline assembly, is held to the second.
execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${LIBRARY} OUTPUT_VARIABLE dump
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${LIBRARY}")
endif()
if(EXPECT STREQUAL "absent")
  set(pattern "movs")
  if(STOS STREQUAL "absent")
    set(pattern "(movs|stos)")
  endif()
  string(REGEX MATCHALL "[^\n]*rep[a-z]*[ \t]+${pattern}[^\n]*" found "${dump}")
  if(found)
    message(FATAL_ERROR "string instructions in ${LIBRARY}:\n${found}")
  endif()
  message(STATUS "no rep ${pattern} in ${LIBRARY}")
else()
  foreach(instruction movsb stos)
    if(NOT dump MATCHES "rep[a-z]*[ \t]+${instruction}")
      message(FATAL_ERROR "no rep ${instruction} in ${LIBRARY}")
    endif()
  endforeach()
  message(STATUS "rep movsb and rep stos in ${LIBRARY}")
endif()
