# Makes the Debian packages of the shared build BUILD_DIR with `cpack -G DEB`, checks them with
# lintian and the runtime package's symbols file with dpkg-gensymbols, unpacks both with
# `dpkg-deb -x` into a scratch root under ROOT and builds and runs the C and C++ consumers
# against that root only: with find_package and with pkg-config.
#
# lintian must report no error and no warning, and none of its hardening tags (hardening-no-bindnow
# and its kin, which are information only). The build should install under /usr (the shared
# preset does): with another prefix the libraries and the pkg-config file leave Debian's
# multiarch folder, which lintian rightly warns about.
cmake_minimum_required(VERSION 3.25)

foreach(tool dpkg-deb dpkg-gensymbols lintian)
  find_program(path_${tool} ${tool})
  if(NOT path_${tool})
    message("SKIPPED: ${tool} not found (Debian: apt-get install dpkg-dev lintian)")
    return()
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}")
  endif()
endfunction()

file(REMOVE_RECURSE ${ROOT})
run(${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${ROOT}/debs)
file(GLOB debs ${ROOT}/debs/*.deb)
list(SORT debs)
set(names)
foreach(deb IN LISTS debs)
  get_filename_component(name ${deb} NAME)
  list(APPEND names ${name})
endforeach()
set(deb "_${VERSION}_[a-z0-9]+\\.deb")
if(NOT names MATCHES "^libchecked-mem-dev${deb};libchecked-mem${MAJOR}${deb}$")
  message(FATAL_ERROR "expected libchecked-mem-dev and libchecked-mem${MAJOR} ${VERSION}: ${names}")
endif()

execute_process(COMMAND ${path_lintian} --pedantic --display-info ${debs} RESULT_VARIABLE rc
                OUTPUT_VARIABLE report ERROR_VARIABLE errors)
message(STATUS "lintian:\n${report}")
if(NOT rc MATCHES "^[0-9]+$")
  message(FATAL_ERROR "lintian did not run: ${rc}\n${errors}")
endif()
string(REGEX MATCHALL "(^|\n)([EW]: |[A-Z]: [^ ]+: hardening-)[^\n]+" refused "${report}")
if(refused)
  string(REPLACE ";" "" refused "${refused}")
  message(FATAL_ERROR "lintian errors, warnings or hardening tags:${refused}")
endif()

# What lintian does not check: the development package needs the library of its own version,
# and the library package tells dpkg-shlibdeps which package provides its soname.
list(GET debs 0 dev_deb)
list(GET debs 1 runtime_deb)
execute_process(COMMAND ${path_dpkg-deb} --field ${dev_deb} Depends OUTPUT_VARIABLE depends)
execute_process(COMMAND ${path_dpkg-deb} --info ${runtime_deb} shlibs OUTPUT_VARIABLE shlibs)
if(NOT depends MATCHES "(^|, )libchecked-mem${MAJOR} \\(= ${VERSION}\\)")
  message(FATAL_ERROR "libchecked-mem-dev must depend on libchecked-mem${MAJOR} (= ${VERSION}), "
                      "not: ${depends}")
endif()
if(NOT shlibs MATCHES "^libchecked_mem ${MAJOR} libchecked-mem${MAJOR} \\(>= ${VERSION}\\)")
  message(FATAL_ERROR "libchecked-mem${MAJOR} has no shlibs entry for its soname: ${shlibs}")
endif()

foreach(deb IN LISTS debs)
  run(${path_dpkg-deb} -x ${deb} ${ROOT}/root)
endforeach()
set(usr ${ROOT}/root/usr)

# The symbols file names exactly the symbols the packaged library defines, versions included:
# dpkg-gensymbols -c4 fails on any symbol added, lost or of another version node.
run(${path_dpkg-deb} -e ${runtime_deb} ${ROOT}/runtime-control)
file(GLOB_RECURSE library ${ROOT}/root/*/libchecked_mem.so.${MAJOR}.*)
file(WRITE ${ROOT}/gensymbols/debian/control "")
execute_process(COMMAND ${path_dpkg-gensymbols} -c4 -plibchecked-mem${MAJOR} -v${VERSION}
                        -e${library} -I${ROOT}/runtime-control/symbols -O${ROOT}/symbols.made
                WORKING_DIRECTORY ${ROOT}/gensymbols RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the symbols file does not match ${library}:\n${out}")
endif()
message(STATUS "symbols file: matches the library")

foreach(app c_app cpp_app)
  run(${CTEST} --build-and-test ${CONSUMERS}/${app} ${ROOT}/build-${app}
      --build-generator ${GENERATOR}
      --build-options -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX}
                      -DCMAKE_PREFIX_PATH=${usr} -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF
      --test-command ${app})
  message(STATUS "find_package consumer ${app}: ok")
endforeach()
file(GLOB_RECURSE pc_files ${usr}/*/checked_mem.pc)
list(LENGTH pc_files n)
if(NOT n EQUAL 1)
  message(FATAL_ERROR "expected one checked_mem.pc under ${usr}, found: ${pc_files}")
endif()
get_filename_component(pc_dir ${pc_files} DIRECTORY)
run(${CMAKE_COMMAND} -DCC=${CC} -DSOURCE=${CONSUMERS}/main.c -DPC_DIR=${pc_dir}
    -DOUTPUT=${ROOT}/pkg_config_c_app -P ${CONSUMERS}/pkgconfig_app.cmake)
run(${CMAKE_COMMAND} -DCC=${CXX} -DSTD=c++20 -DSOURCE=${CONSUMERS}/main.cpp -DPC_DIR=${pc_dir}
    -DOUTPUT=${ROOT}/pkg_config_cpp_app -P ${CONSUMERS}/pkgconfig_app.cmake)
message(STATUS "pkg-config consumers: ok")
