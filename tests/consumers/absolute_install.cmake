# Configures, builds and installs the library anew with absolute install directories under ROOT,
# then builds and runs the pkg-config consumer against that tree.
file(REMOVE_RECURSE ${ROOT})
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}")
  endif()
endfunction()
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${ROOT}/build -G ${GENERATOR}
    -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX} -DBUILD_SHARED_LIBS=${SHARED}
    "-DCMAKE_C_FLAGS=${FLAGS}" "-DCMAKE_CXX_FLAGS=${CXXFLAGS}"
    -DCHECKED_MEM_TESTS=OFF -DCHECKED_MEM_BENCH=OFF -DCHECKED_MEM_INSTALL=ON
    -DCMAKE_INSTALL_PREFIX=${ROOT}/usr -DCMAKE_INSTALL_LIBDIR=${ROOT}/usr/lib64
    -DCMAKE_INSTALL_INCLUDEDIR=${ROOT}/usr/inc)
run(${CMAKE_COMMAND} --build ${ROOT}/build)
run(${CMAKE_COMMAND} --install ${ROOT}/build)
run(${CMAKE_COMMAND} -DCC=${CC} "-DFLAGS=${FLAGS}" -DSOURCE=${CMAKE_CURRENT_LIST_DIR}/main.c
    -DPC_DIR=${ROOT}/usr/lib64/pkgconfig -DOUTPUT=${ROOT}/app
    -P ${CMAKE_CURRENT_LIST_DIR}/pkgconfig_app.cmake)
