# A user's -fcf-protection=none wins: the project configured with it in CMAKE_CXX_FLAGS (as a
# distribution that builds without CET passes it) compiles the library's objects without the IBT
# and SHSTK property, since the project then adds no control-flow option of its own after the
# user's. One object is built, in a scratch build of SOURCE_DIR under ROOT.
file(REMOVE_RECURSE ${ROOT})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${ROOT} -G ${GENERATOR}
                        -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX}
                        -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS=-fcf-protection=none"
                        -DCHECKED_MEM_TESTS=OFF -DCHECKED_MEM_BENCH=OFF -DCHECKED_MEM_INSTALL=OFF
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configure failed:\n${out}")
endif()
set(object checked_mem/CMakeFiles/checked_mem.dir/ignore_handler_s.cpp.o)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${ROOT} --target ${object}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building ${object} failed:\n${out}")
endif()
execute_process(COMMAND ${READELF} -n ${ROOT}/${object} OUTPUT_VARIABLE notes RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT EXISTS ${ROOT}/${object})
  message(FATAL_ERROR "${READELF} -n ${ROOT}/${object} failed")
endif()
if(notes MATCHES "x86 feature: [^\n]*(IBT|SHSTK)")
  message(FATAL_ERROR "built with the user's -fcf-protection=none, ${object} still carries "
                      "IBT or SHSTK:\n${notes}")
endif()
message(STATUS "with the user's -fcf-protection=none the objects carry no IBT or SHSTK")
