# Run by CPack on its staging directory before it makes the Debian packages: the runtime package
# depends on what dpkg-shlibdeps finds that the staged shared library needs (the C library), as
# CPack's own dependency scan would make it, which cmake/debian.cmake turns off.
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps REQUIRED)
file(GLOB_RECURSE libraries ${CPACK_TEMPORARY_DIRECTORY}/runtime/*/libchecked_mem.so.*.*.*)
list(LENGTH libraries n)
if(NOT n EQUAL 1)
  message(FATAL_ERROR "expected one shared library staged for the runtime package: ${libraries}")
endif()
# dpkg-shlibdeps runs in a source package's directory: an empty debian/control makes one.
set(work ${CPACK_TEMPORARY_DIRECTORY}/shlibdeps)
file(REMOVE_RECURSE ${work})
file(WRITE ${work}/debian/control "")
execute_process(COMMAND ${DPKG_SHLIBDEPS} --ignore-missing-info -O ${libraries}
                WORKING_DIRECTORY ${work} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REMOVE_RECURSE ${work})
if(NOT rc EQUAL 0 OR NOT out MATCHES "^shlibs:Depends=(.+)$")
  message(FATAL_ERROR "dpkg-shlibdeps failed on ${libraries}:\n${out}\n${err}")
endif()
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
