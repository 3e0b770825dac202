# Run by CPack on its staging directory before it makes the Debian packages: compresses the
# manual pages and the changelogs with `gzip -9n` (no name, no time stamp), as Debian installs
# them. A page that is a `.so` link keeps its link, which man resolves to the compressed page.
find_program(GZIP gzip REQUIRED)
file(GLOB_RECURSE files LIST_DIRECTORIES false ${CPACK_TEMPORARY_DIRECTORY}/*)
list(FILTER files INCLUDE REGEX "/share/man/man[1-9]/[^/]+\\.[1-9]$|/share/doc/[^/]+/changelog$")
foreach(file IN LISTS files)
  execute_process(COMMAND ${GZIP} -9nf ${file} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${file}")
  endif()
endforeach()
