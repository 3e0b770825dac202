# Compiles SOURCE with CC and FLAGS and checks, for each function in FUNCTIONS, that the
# instructions from its entry to its first return name no other symbol: no call, no jump to the
# library, no relocation.
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
set(object ${OUTPUT_DIR}/inline_constant_codegen.o)
execute_process(COMMAND ${CC} ${flags} -c ${SOURCE} -o ${object} RESULT_VARIABLE rc
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "compiling failed:\n${err}")
endif()
execute_process(COMMAND ${OBJDUMP} -d -r --no-show-raw-insn ${object} OUTPUT_VARIABLE dump
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed")
endif()
string(REPLACE ";" "," dump "${dump}")
# Position-independent code for 32-bit x86 loads the GOT's address at the entry (a call of
# __x86.get_pc_thunk.*, then _GLOBAL_OFFSET_TABLE_), whatever path follows: neither is a call
# of the library or of a copy, so neither counts.
string(REGEX REPLACE "[^\n]*call[^\n]*\n[^\n]*R_386_PC32\t__x86\\.get_pc_thunk\\.[a-z]+\n" ""
       dump "${dump}")
string(REGEX REPLACE "[^\n]*R_386_GOTPC\t_GLOBAL_OFFSET_TABLE_\n" "" dump "${dump}")
# A return: ret on x86 and aarch64, a branch to the return address in r14 on s390x.
set(return_insn "\t(ret|br\t%r14)")
string(REGEX MATCHALL "[^\n]*\n" lines "${dump}")
foreach(fn ${FUNCTIONS})
  set(inside OFF)
  set(path "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-f]+ <${fn}>:")
      set(inside ON)
    elseif(inside)
      string(APPEND path "${line}")
      if(line MATCHES "R_[A-Z0-9_]+|call|\tbl\t")
        message(FATAL_ERROR "${fn} leaves the inline path before it returns:\n${path}")
      endif()
      if(line MATCHES "${return_insn}")
        break()
      endif()
    endif()
  endforeach()
  if(NOT inside OR NOT path MATCHES "${return_insn}")
    message(FATAL_ERROR "${fn}: no return found in\n${dump}")
  endif()
  message(STATUS "${fn}: no call on the success path")
endforeach()
