# hardening-check (Debian's devscripts) on the shared library LIBRARY: immediate binding and
# read-only relocations. With CF_PROTECTION on, also control-flow integrity, which it reads from
# the x86 feature property of the linked library. The linker gives a library that property only
# where every object it links carries it, the C library's start files among them (crti.o and
# crtn.o; Debian 12's carry none). Where any of them lacks it, the library reads "no" however it
# is compiled; the test then links ARCHIVE (the same code, as a static library) with the
# compiler's runtime but without the start files, and that library must read "yes": so the one
# reason for the "no" is the start files.
if(NOT HARDENING_CHECK)
  message("SKIPPED: hardening-check not found (Debian: apt-get install devscripts)")
  return()
endif()

function(hardening_check out library)
  execute_process(COMMAND ${HARDENING_CHECK} ${library} OUTPUT_VARIABLE report
                  ERROR_VARIABLE report)
  message(STATUS "hardening-check ${library}:\n${report}")
  set(${out} "${report}" PARENT_SCOPE)
endfunction()

hardening_check(report ${LIBRARY})
set(failures)
foreach(line "Immediate binding: yes" "Read-only relocations: yes")
  if(NOT report MATCHES "\n ${line}\n")
    list(APPEND failures "no '${line}'")
  endif()
endforeach()

if(CF_PROTECTION)
  set(unmarked)
  foreach(file crti.o crtbeginS.o crtendS.o crtn.o)
    execute_process(COMMAND ${CXX} -print-file-name=${file} OUTPUT_VARIABLE path
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT EXISTS "${path}")
      continue()
    endif()
    execute_process(COMMAND ${READELF} -n ${path} OUTPUT_VARIABLE notes)
    if(NOT notes MATCHES "x86 feature: IBT, SHSTK")
      list(APPEND unmarked ${path})
    endif()
  endforeach()
  if(NOT unmarked)
    if(NOT report MATCHES "\n Control flow integrity: yes\n")
      list(APPEND failures "no 'Control flow integrity: yes', though every start file carries "
                           "the IBT and SHSTK property")
    endif()
  else()
    list(JOIN unmarked ", " unmarked)
    message(STATUS "control-flow integrity reads \"no\" for ${LIBRARY}: the start files "
                   "${unmarked} carry no IBT and SHSTK property, so the linker marks no shared "
                   "library linked with them")
    set(bare ${OUTPUT_DIR}/hardening_without_start_files.so)
    execute_process(COMMAND ${CXX} -shared -nostartfiles -Wl,-z,now -o ${bare}
                            -Wl,--whole-archive ${ARCHIVE} -Wl,--no-whole-archive
                    RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "linking ${ARCHIVE} without the start files failed:\n${err}")
    endif()
    hardening_check(bare_report ${bare})
    if(NOT bare_report MATCHES "\n Control flow integrity: yes\n")
      list(APPEND failures "the library's objects linked without the start files do not read "
                           "'Control flow integrity: yes'")
    else()
      message(STATUS "linked without the start files, the same code reads \"yes\"")
    endif()
  endif()
endif()

if(failures)
  list(JOIN failures "\n" failures)
  message(FATAL_ERROR "${failures}")
endif()
