# Run by CPack on its staging directory before it makes the Debian packages: compresses the
# manual pages and the changelogs with `gzip -9n` (no name, no time stamp), as Debian installs
# them. A page that is a symbolic link to another page becomes a link to the compressed page.
find_program(GZIP gzip REQUIRED)
file(GLOB_RECURSE files LIST_DIRECTORIES false ${CPACK_TEMPORARY_DIRECTORY}/*)
list(FILTER files INCLUDE REGEX "/share/man/man[1-9]/[^/]+\\.[1-9]$|/share/doc/[^/]+/changelog$")
foreach(file IN LISTS files)
  if(IS_SYMLINK ${file})
    file(READ_SYMLINK ${file} target)
    file(REMOVE ${file})
    file(CREATE_LINK ${target}.gz ${file}.gz SYMBOLIC)
    continue()
  endif()
  execute_process(COMMAND ${GZIP} -9nf ${file} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${file}")
  endif()
endforeach()
