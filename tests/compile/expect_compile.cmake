# Compiles case CASE of SOURCE twice with COMPILER and FLAGS: with -DWRONG the compile must fail
# and its output match EXPECT; without it, the same case must compile cleanly (no output at all)
# under the same flags, which include -Wall -Wextra -Werror. An EXPECT of "compiles" asks only
# for the clean compile.
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
set(common ${COMPILER} ${flags} -DCASE_${CASE} -c ${SOURCE} -o ${OUTPUT})
if(NOT EXPECT STREQUAL "compiles")
execute_process(COMMAND ${common} -DWRONG RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "case ${CASE} with the wrong capacity compiled:\n${out}")
endif()
if(NOT out MATCHES "${EXPECT}")
  message(FATAL_ERROR "case ${CASE} failed without the expected '${EXPECT}':\n${out}")
endif()
endif()
execute_process(COMMAND ${common} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "case ${CASE} with the right capacity did not compile cleanly:\n${out}")
endif()
