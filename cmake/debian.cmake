# Debian packages, made by `cpack -G DEB` in a shared build (BUILD_SHARED_LIBS=ON):
# - libchecked-mem1: the shared library, with the shlibs and symbols files that let
#   dpkg-shlibdeps give the programs linked against it their dependency, and an ldconfig trigger;
# - libchecked-mem-dev: the headers, the static library, the link-time name of the shared one,
#   the CMake package, the pkg-config file and the manual pages; it depends on libchecked-mem1
#   of the same version.
# Both carry the licence as their copyright file and a changelog, and install under /usr.
set(CHECKED_MEM_DEB_MAINTAINER "The checked_mem authors <checked_mem@example.org>"
    CACHE STRING "The Maintainer field of the Debian packages")

set(deb_runtime libchecked-mem${PROJECT_VERSION_MAJOR})
set(deb_dev libchecked-mem-dev)
set(deb_soname libchecked_mem.so.${PROJECT_VERSION_MAJOR})
set(deb_dir ${PROJECT_BINARY_DIR}/debian)

# The copyright file in Debian's machine-readable format, with the licence text of LICENSE.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${licence}")
set(copyright_holder "${CMAKE_MATCH_1}")
# The permission notice and the disclaimer: all that follows the copyright line.
string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]*\n\n" "" licence_body "${licence}")
string(REGEX REPLACE "\n\n" "\n.\n" licence_body "${licence_body}")
string(REGEX REPLACE "\n+$" "" licence_body "${licence_body}")
string(REGEX REPLACE "\n" "\n " licence_body " ${licence_body}")
file(WRITE ${deb_dir}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: checked_mem

Files: *
Copyright: ${copyright_holder}
License: Expat
${licence_body}
")

# A native package's changelog: one entry for this version, dated as CHANGELOG.md dates it. A
# version whose section is not dated yet (it is not released) is dated when it is configured, or
# at SOURCE_DATE_EPOCH where that is set.
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md release
     REGEX "^## ${PROJECT_VERSION}( - [0-9]+-[0-9]+-[0-9]+)?$")
if(release MATCHES " - ([0-9]+)-0?([0-9]+)-0?([0-9]+)$")
  set(year ${CMAKE_MATCH_1})
  set(month ${CMAKE_MATCH_2})
  set(day ${CMAKE_MATCH_3})
  # The day of the week (Sakamoto's method; 0 is Sunday).
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR m "${month} - 1")
  list(GET offsets ${m} offset)
  set(y ${year})
  if(month LESS 3)
    math(EXPR y "${year} - 1")
  endif()
  math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekdays ${weekday} weekday)
  list(GET months ${m} month_name)
  set(deb_date "${weekday}, ${day} ${month_name} ${year} 00:00:00 +0000")
  set(deb_entry "Release ${PROJECT_VERSION}")
elseif(release)
  string(TIMESTAMP deb_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  set(deb_entry "Version ${PROJECT_VERSION}, not yet released")
else()
  message(FATAL_ERROR "CHANGELOG.md has no line \"## ${PROJECT_VERSION}\" or \"## ${PROJECT_VERSION} - <yyyy-mm-dd>\"")
endif()
file(WRITE ${deb_dir}/changelog
"checked-mem (${PROJECT_VERSION}) unstable; urgency=medium

  * ${deb_entry}; what it holds is in CHANGELOG.md.

 -- ${CHECKED_MEM_DEB_MAINTAINER}  ${deb_date}
")

# The symbols file: every exported function with its version node, and each node itself (the
# linker defines a symbol of the node's name), each first in the release the node names
# (CHECKED_MEM_1.1: 1.1.0), as dpkg-gensymbols writes them.
include(${PROJECT_SOURCE_DIR}/cmake/exported_functions.cmake)
set(symbols "${deb_soname} ${deb_runtime} #MINVER#\n* Build-Depends-Package: ${deb_dev}\n")
set(symbol_lines)
foreach(node IN LISTS checked_mem_version_nodes)
  string(REGEX REPLACE "^CHECKED_MEM_" "" release ${node})
  set(release_${node} ${release}.0)
  list(APPEND symbol_lines "${node}@${node} ${release_${node}}")
endforeach()
foreach(function IN LISTS checked_mem_exported_functions)
  set(node ${checked_mem_node_${function}})
  list(APPEND symbol_lines "${function}@${node} ${release_${node}}")
endforeach()
list(SORT symbol_lines)
foreach(line IN LISTS symbol_lines)
  string(APPEND symbols " ${line}\n")
endforeach()
file(WRITE ${deb_dir}/symbols "${symbols}")
file(WRITE ${deb_dir}/shlibs
     "libchecked_mem ${PROJECT_VERSION_MAJOR} ${deb_runtime} (>= ${PROJECT_VERSION})\n")
# dpkg's ldconfig trigger brings the loader's cache up to date, so the package has no maintainer
# scripts: CPack writes ones that call ldconfig wherever it finds a shared library in the package,
# which it looks for only to make the shlibs file or to run dpkg-shlibdeps. So it does neither;
# the shlibs file is written here, and the dependencies are dpkg-shlibdeps's, run on the staged
# library by cmake/debian_depends.cmake.
file(WRITE ${deb_dir}/triggers "activate-noawait ldconfig\n")

foreach(package ${deb_runtime} ${deb_dev})
  if(package STREQUAL deb_runtime)
    set(component runtime)
  else()
    set(component development)
  endif()
  install(FILES ${deb_dir}/copyright ${deb_dir}/changelog
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
          COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

set(CPACK_PACKAGE_NAME checked-mem)
# Each component's description starts with its own summary line; CPack would put any summary but
# its default one in front of it.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_PACKAGE_VENDOR "The checked_mem authors")
set(CPACK_PACKAGE_CONTACT "${CHECKED_MEM_DEB_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Debian installs manual pages and changelogs compressed; they are compressed where CPack stages
# the packages' files, so that a plain install keeps its pages as they are.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian_compress.cmake
                            ${PROJECT_SOURCE_DIR}/cmake/debian_depends.cmake)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CHECKED_MEM_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${deb_runtime})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${deb_dir}/shlibs ${deb_dir}/symbols
    ${deb_dir}/triggers)
set(deb_about "checked_mem offers copies, moves and fills of bytes and of 16- and 32-bit
elements that check their pointers and lengths before they touch memory,
report a broken rule to one constraint handler and answer with a status,
at close to the speed of memcpy.
.")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "bounds-checked memory copies, moves and fills
${deb_about}
This package contains the shared library.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${deb_dev})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${deb_runtime} (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "bounds-checked memory copies, moves and fills - development files
${deb_about}
This package contains the C and C++ headers, the static library, the
CMake package, the pkg-config file and the manual pages.")

include(CPack)
