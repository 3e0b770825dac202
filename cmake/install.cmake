# Installs the public headers, the library, a CMake package, a pkg-config file and the manual
# pages. Both descriptions of the package locate everything relative to themselves where the
# install directories are relative, so an installed tree can be moved.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(CHECKED_MEM_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/checked_mem
    CACHE STRING "Where the CMake package files are installed")

# Two components: `runtime`, the shared library a program needs to run, and `development`,
# everything else (the headers, the static library, the shared library's link-time name, the
# package descriptions, the manual pages).
install(TARGETS checked_mem checked_mem_safeclib EXPORT checked_mem-targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
                NAMELINK_COMPONENT development
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
if(TARGET checked_mem_static)
  install(TARGETS checked_mem_static ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
          COMPONENT development)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/checked_mem/checked_mem.h
              ${PROJECT_SOURCE_DIR}/checked_mem/fortify.h
              ${PROJECT_SOURCE_DIR}/checked_mem/sanitizer.h
              ${PROJECT_SOURCE_DIR}/checked_mem/checked_mem.hpp
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/checked_mem COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/checked_mem/safeclib/safe_lib.h
              ${PROJECT_SOURCE_DIR}/checked_mem/safeclib/safe_lib_errno.h
              ${PROJECT_SOURCE_DIR}/checked_mem/safeclib/safe_mem_lib.h
              ${PROJECT_SOURCE_DIR}/checked_mem/safeclib/safe_types.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/checked_mem/safeclib COMPONENT development)
install(EXPORT checked_mem-targets NAMESPACE checked_mem:: DESTINATION ${CHECKED_MEM_CMAKE_DIR}
        COMPONENT development)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/man/man3 DESTINATION ${CMAKE_INSTALL_MANDIR}
        COMPONENT development)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/checked_mem-config.cmake.in
                              ${PROJECT_BINARY_DIR}/checked_mem-config.cmake
                              INSTALL_DESTINATION ${CHECKED_MEM_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/checked_mem-config-version.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/checked_mem-config.cmake
              ${PROJECT_BINARY_DIR}/checked_mem-config-version.cmake
        DESTINATION ${CHECKED_MEM_CMAKE_DIR} COMPONENT development)

# pkg-config: with a relative libdir, prefix is found from the .pc file's own place; an
# absolute directory is written as it is.
set(pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(pc_prefix "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH pc_up "/root/${pc_dir}" "/root")
  string(REGEX REPLACE "/$" "" pc_up "${pc_up}")
  set(pc_prefix "\${pcfiledir}/${pc_up}")
endif()
foreach(dir includedir libdir)
  string(TOUPPER ${dir} upper)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${upper}}")
    set(pc_${dir} "${CMAKE_INSTALL_${upper}}")
  else()
    set(pc_${dir} "\${prefix}/${CMAKE_INSTALL_${upper}}")
  endif()
endforeach()
# checked_mem-safeclib: the compatibility headers' folder on the include path, and checked_mem.
foreach(pc checked_mem checked_mem-safeclib)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${pc_dir} COMPONENT development)
endforeach()
