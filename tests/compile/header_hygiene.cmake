# Compiles SOURCE (LANG c or cxx) with COMPILER, of the family FAMILY (gnu or clang), under every
# standard the headers promise and in every mode (plain, CHECKED_MEM_FORTIFY 1 and 2, at -O2 so
# that the wrappers are active), with the family's strictest warnings and -Wshadow as errors: any
# output at all fails. Every compile sees a user's names before the headers: globals of the
# common names below, and, at the first standard, at -O0 and -O2 in each mode, also object-like
# macros of them instead (defined after the standard library's and the sanitizer's headers,
# which no such macro could pass), so that no parameter, local or other name of the headers' own can meet a
# user's; both also with the sanitizer annotations (AddressSanitizer). For C++ it also requires that <checked_mem/checked_mem.hpp> below C++20 stops with its
# one #error and nothing else.
if(NOT EXISTS "${COMPILER}")
  message("SKIPPED: no ${FAMILY} compiler for ${LANG} (${COMPILER})")
  return()
endif()
file(MAKE_DIRECTORY ${OUTPUT_DIR})

if(FAMILY STREQUAL "gnu")
  set(warnings -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow)
  if(LANG STREQUAL "cxx")
    list(APPEND warnings -Wuseless-cast -Wold-style-cast)
  endif()
else()
  set(warnings -Weverything) # -Wshadow-all among them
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

# The user's names, each a global in one prelude and a macro in the other, both included before
# the source (-include).
set(names dest dmax src smax n value len count size ptr msg error object data diff bytes limit
    width handler)
set(cxx_headers array bit cstddef cstdint ranges span string string_view type_traits vector)
set(globals "/* A user's globals. */\n")
# The macros come after the standard library's headers in C++ and after the sanitizer's, which
# the annotations include: no such macro could pass those.
set(macros "/* A user's macros. */\n")
string(APPEND macros "#if defined(__SANITIZE_ADDRESS__)\n#include <sanitizer/asan_interface.h>\n"
       "#elif defined(__has_feature)\n#if __has_feature(address_sanitizer)\n"
       "#include <sanitizer/asan_interface.h>\n#endif\n#endif\n")
if(LANG STREQUAL "cxx")
  foreach(header IN LISTS cxx_headers)
    string(APPEND macros "#include <${header}>\n")
  endforeach()
endif()
set(value 1000)
foreach(name IN LISTS names)
  string(APPEND globals "extern int ${name};\n")
  string(APPEND macros "#define ${name} ${value}\n")
  math(EXPR value "${value} + 1")
endforeach()
file(WRITE ${OUTPUT_DIR}/globals.h "${globals}")
file(WRITE ${OUTPUT_DIR}/macros.h "${macros}")

function(compile out_var rc_var)
  execute_process(COMMAND ${COMPILER} -x ${language} ${ARGN} -I${INCLUDE} -c ${SOURCE}
                          -o ${OUTPUT_DIR}/header_hygiene.o
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${out_var} "${out}" PARENT_SCOPE)
  set(${rc_var} ${rc} PARENT_SCOPE)
endfunction()

set(failures)
set(checked 0)
set(first TRUE)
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
  # Each configuration: optimisation, the prelude, and whether the sanitizer annotations are
  # on (compiled for AddressSanitizer; nothing is linked) or the compatibility headers in use.
  set(configurations -O2:globals)
  if(first)
    list(APPEND configurations -O0:globals -O0:macros -O2:macros -O2:globals:asan
         -O2:macros:asan -O2:globals:compat -O2:macros:compat)
    set(first FALSE)
  endif()
  foreach(mode "" -DCHECKED_MEM_FORTIFY=1 -DCHECKED_MEM_FORTIFY=2)
    foreach(configuration IN LISTS configurations)
      string(REPLACE ":" ";" configuration ${configuration})
      list(GET configuration 0 optimisation)
      list(GET configuration 1 prelude)
      set(flags -std=${std} ${mode} ${optimisation} -include ${OUTPUT_DIR}/${prelude}.h)
      # The fortified mode's own warning without optimisation is tested on its own.
      if(mode AND optimisation STREQUAL "-O0")
        list(APPEND flags -DCHECKED_MEM_FORTIFY_NO_OPTIMIZATION_WARNING)
      endif()
      if(configuration MATCHES "asan")
        list(APPEND flags -fsanitize=address)
      endif()
      # The compatibility headers first: the source's calls of the copies then go through their
      # macros.
      if(configuration MATCHES "compat")
        list(APPEND flags -include ${INCLUDE}/checked_mem/safeclib/safe_lib.h)
      endif()
      compile(out rc ${flags} ${warnings} -Werror)
      math(EXPR checked "${checked} + 1")
      if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
        list(APPEND failures "-std=${std} ${mode} ${flags}")
        message("-- ${flags}:\n${out}")
      endif()
    endforeach()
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
message(STATUS "${COMPILER}: no warning in ${checked} combinations of standard, mode, optimisation and names")
