# Compiles SOURCE with COMPILER as C++17: the compile must fail with exactly one error, the
# header's own, which names C++20.
execute_process(COMMAND ${COMPILER} -std=c++17 -Wall -Wextra -I${INCLUDE} -c ${SOURCE}
                        -o ${OUTPUT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "compiled as C++17:\n${out}")
endif()
string(REGEX MATCHALL "error:[^\n]*" errors "${out}")
list(LENGTH errors count)
if(NOT count EQUAL 1 OR NOT errors MATCHES "requires C\\+\\+20")
  message(FATAL_ERROR "expected one error, naming C++20; got ${count}:\n${out}")
endif()
