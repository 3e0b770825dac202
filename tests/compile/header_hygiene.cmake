# Compiles SOURCE (LANG c or cxx) with COMPILER, of the family FAMILY (gnu or clang), under every
# standard the headers promise and in every mode (plain, CHECKED_MEM_FORTIFY 1 and 2, at -O2 so
# that the wrappers are active), with the family's strictest warnings as errors: any output at
# all fails. For C++ it also requires that <checked_mem/checked_mem.hpp> below C++20 stops with
# its one #error and nothing else.
if(NOT EXISTS "${COMPILER}")
  message("SKIPPED: no ${FAMILY} compiler for ${LANG} (${COMPILER})")
  return()
endif()
file(MAKE_DIRECTORY ${OUTPUT_DIR})

if(FAMILY STREQUAL "gnu")
  set(warnings -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion)
  if(LANG STREQUAL "cxx")
    list(APPEND warnings -Wuseless-cast -Wold-style-cast)
  endif()
else()
  set(warnings -Weverything)
  if(LANG STREQUAL "cxx")
    # The header is C++20: that it uses what C++98, 11, 14 and 17 lack is its point.
    list(APPEND warnings -Wno-c++98-compat -Wno-c++98-compat-pedantic -Wno-pre-c++14-compat
         -Wno-pre-c++17-compat)
  endif()
endif()

# Each standard as a list of spellings, newest first; the first the compiler accepts is used, and
# a standard it knows by none of them is reported and left out.
if(LANG STREQUAL "c")
  set(standards c11 c17 "c23|c2x")
  set(language c)
else()
  set(standards c++20 "c++23|c++2b")
  set(language c++)
endif()

function(compile out_var rc_var)
  execute_process(COMMAND ${COMPILER} -x ${language} ${ARGN} -I${INCLUDE} -c ${SOURCE}
                          -o ${OUTPUT_DIR}/header_hygiene.o
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${out_var} "${out}" PARENT_SCOPE)
  set(${rc_var} ${rc} PARENT_SCOPE)
endfunction()

set(failures)
set(checked 0)
foreach(standard IN LISTS standards)
  string(REPLACE "|" ";" spellings "${standard}")
  set(std)
  foreach(spelling IN LISTS spellings)
    execute_process(COMMAND ${COMPILER} -x ${language} -std=${spelling} -E -
                    INPUT_FILE /dev/null RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(rc EQUAL 0)
      set(std ${spelling})
      break()
    endif()
  endforeach()
  if(NOT std)
    message(STATUS "${COMPILER} has no -std=${standard}: not checked")
    continue()
  endif()
  foreach(mode "" -DCHECKED_MEM_FORTIFY=1 -DCHECKED_MEM_FORTIFY=2)
    compile(out rc -std=${std} ${mode} -O2 ${warnings} -Werror)
    math(EXPR checked "${checked} + 1")
    if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
      list(APPEND failures "-std=${std} ${mode}")
      message("-- -std=${std} ${mode}:\n${out}")
    endif()
  endforeach()
endforeach()

if(LANG STREQUAL "cxx")
  file(WRITE ${OUTPUT_DIR}/header_hygiene_cxx17.cpp "#include <checked_mem/checked_mem.hpp>\n")
  execute_process(COMMAND ${COMPILER} -std=c++17 -I${INCLUDE} -c
                          ${OUTPUT_DIR}/header_hygiene_cxx17.cpp -o ${OUTPUT_DIR}/cxx17.o
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX MATCHALL "error:" errors "${out}")
  list(LENGTH errors n)
  if(rc EQUAL 0 OR NOT n EQUAL 1 OR NOT out MATCHES "checked_mem.hpp> requires C\\+\\+20")
    list(APPEND failures "-std=c++17 (expected exactly the header's #error)")
    message("-- -std=c++17:\n${out}")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "warnings or errors with ${COMPILER}: ${failures}")
endif()
message(STATUS "${COMPILER}: no warning in ${checked} standard and mode combinations")
