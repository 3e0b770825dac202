# Compiles SOURCE with CC and FLAGS in several modes and compares the disassembly of the objects
# (every section, every symbol). Plain, fortified at levels 1 and 2, and with the sanitizer
# annotations turned off, the code must be identical: fortifying a call on an object of unknown
# size costs nothing, and without a sanitizer there are no annotations. As the control that
# shows the comparison can see annotations, with -fsanitize=address (and with
# -fsanitize=memory where MSAN is set) turning them off must change the code.
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
function(disassemble mode)
  set(object ${OUTPUT_DIR}/fortify_unknown_size_${mode}.o)
  execute_process(COMMAND ${CC} ${flags} ${ARGN} -c ${SOURCE} -o ${object}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "compiling ${mode} failed:\n${err}")
  endif()
  execute_process(COMMAND ${OBJDUMP} -d -r ${object} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objdump failed")
  endif()
  string(REPLACE "${object}" "" dump "${dump}")
  set(dump_${mode} "${dump}" PARENT_SCOPE)
endfunction()

set(off -DCHECKED_MEM_NO_SANITIZER_ANNOTATIONS)
disassemble(plain)
disassemble(fortified1 -DCHECKED_MEM_FORTIFY=1)
disassemble(fortified2 -DCHECKED_MEM_FORTIFY=2)
disassemble(annotations_off ${off})
foreach(mode fortified1 fortified2 annotations_off)
  if(NOT dump_plain STREQUAL dump_${mode})
    message(FATAL_ERROR "${mode} code differs from the plain code:\n--- plain\n${dump_plain}\n"
                        "--- ${mode}\n${dump_${mode}}")
  endif()
endforeach()
string(REGEX MATCHALL "call|jmp" jumps "${dump_plain}")
list(LENGTH jumps n)
message(STATUS "identical code, ${n} calls or jumps")

set(sanitizers address)
if(MSAN)
  list(APPEND sanitizers memory)
endif()
foreach(sanitizer ${sanitizers})
  disassemble(${sanitizer} -fsanitize=${sanitizer})
  disassemble(${sanitizer}_off -fsanitize=${sanitizer} ${off})
  if(dump_${sanitizer} STREQUAL dump_${sanitizer}_off)
    message(FATAL_ERROR "-fsanitize=${sanitizer}: the annotations changed nothing")
  endif()
  message(STATUS "-fsanitize=${sanitizer}: the annotations change the code")
endforeach()
