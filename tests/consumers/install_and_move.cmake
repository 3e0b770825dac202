# Installs the build into ROOT/installed, then moves the tree to ROOT/moved: the consumers use
# only the moved copy, which shows that the installed package is relocatable.
file(REMOVE_RECURSE ${ROOT})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${ROOT}/installed
                        --config ${CONFIG}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed")
endif()
file(RENAME ${ROOT}/installed ${ROOT}/moved)
file(GLOB_RECURSE internal ${ROOT}/moved/include/*)
list(FILTER internal EXCLUDE REGEX
     "/include/checked_mem/(checked_mem\\.hp?p?|fortify\\.h|sanitizer\\.h|safeclib/safe_(lib|lib_errno|mem_lib|types)\\.h)$")
if(internal)
  message(FATAL_ERROR "internal files installed: ${internal}")
endif()
