# Every checked function of LIBRARY (with dispatch, each variant's version of it) runs its kernel
# in place: it is the combined test of its rules and then the kernel, or the rules in order
# (reached by a jump, or by a call where the ABI needs one). It calls nothing else (x86 call,
# Arm bl and blr, s390x brasl and basr), and it never
# jumps into a kernel entry, which would cost the call a second jump (in an archive a relocation
# against an entry of detail/kernels.h, in a shared library a branch to one).
# The compares' kernels are vector code throughout: no version of memcmp*_s extracts single
# elements (bytes, words or doublewords: x86 pextrb/w/d) of a vector into general registers, as a
# compiler does where it builds a vector operation one element at a time (GCC 12 did so for
# x86-64-v4's byte blends, 25 times slower). The 64-bit mask words may move between the two.
cmake_policy(SET CMP0057 NEW)
execute_process(COMMAND ${NM} --defined-only ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
# Built as one variant, each is a function (T); with dispatch, an ifunc (i) whose symbol names
# its resolver, and its versions are the functions NAME_<variant>.
string(REGEX MATCHALL " [Ti] w?mem[a-z]*(16|32)?_s\n" names "${symbols}")
set(ifuncs ${names})
list(FILTER ifuncs INCLUDE REGEX "^ i ")
list(TRANSFORM names REPLACE "^ [Ti] ([^\n]*)\n$" "\\1")
list(TRANSFORM ifuncs REPLACE "^ [Ti] ([^\n]*)\n$" "\\1")
list(REMOVE_DUPLICATES names)
list(LENGTH names count)
if(count LESS 9)
  message(FATAL_ERROR "found only these checked functions: ${names}")
endif()
execute_process(COMMAND ${OBJDUMP} -dr --no-show-raw-insn ${LIBRARY} OUTPUT_VARIABLE dump
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]*\n" lines "${dump}")
set(current "")
set(bodies "")
set(faults "")
set(scalarized "")
# A call is allowed into the rules in order alone, which the relocation on the line after it
# names: where the fifth argument travels in a register the callee must keep (s390x), the
# compiler calls them rather than jumping.
set(call "")
foreach(line IN LISTS lines)
  if(call)
    if(NOT line MATCHES "R_[A-Z0-9_]+\t_ZN11checked_mem6detail[0-9]+checked_(copy|fill|zero|compare)_in_order")
      list(APPEND faults "${call}")
    endif()
    set(call "")
  endif()
  if(line MATCHES "^[0-9a-f]+ <([^>]+)>:")
    set(symbol ${CMAKE_MATCH_1})
    set(current "")
    foreach(name IN LISTS names)
      if((symbol STREQUAL name AND NOT name IN_LIST ifuncs)
         OR symbol MATCHES "^_ZL[0-9]+${name}_(v4_erms|v4|v3_erms|v3|portable)P")
        set(current ${name})
        list(APPEND bodies ${name})
      endif()
    endforeach()
  elseif(current AND line MATCHES "\t(call[a-z]*|bl|blr|brasl|basr)[ \t\n]")
    set(call "${current}: ${line}")
  elseif(current MATCHES "^memcmp" AND line MATCHES "\tv?pextr[bwd] ")
    list(APPEND scalarized "${current}: ${line}")
  elseif(current AND (line MATCHES "R_[A-Z0-9_]+\t_ZN11checked_mem6detail7EntriesI"
                      OR line MATCHES "\t[a-z]+ +[0-9a-f]+ <_ZN11checked_mem6detail7EntriesI"))
    list(APPEND faults "${current}: ${line}")
  endif()
endforeach()
foreach(name IN LISTS names)
  if(NOT name IN_LIST bodies)
    message(FATAL_ERROR "no code found for ${name}")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "checked functions that call or jump into a kernel entry:\n${faults}")
endif()
if(scalarized)
  message(FATAL_ERROR "compares that extract single elements of their vectors:\n"
                      "${scalarized}")
endif()
list(LENGTH bodies n)
message(STATUS "${count} checked functions in ${n} pieces of code, each its kernel in place")
