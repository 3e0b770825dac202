# Builds SOURCE with the compiler CC in the standard STD (c11 unless given; a C++ consumer passes
# a C++ compiler and c++20) and nothing but what pkg-config says for the module PACKAGE
# (checked_mem unless given) under PC_DIR (and the build's own FLAGS, such as sanitizers), then
# runs it.
if(NOT STD)
  set(STD c11)
endif()
if(NOT PACKAGE)
  set(PACKAGE checked_mem)
endif()
find_program(PKG_CONFIG pkg-config REQUIRED)
set(ENV{PKG_CONFIG_PATH} ${PC_DIR})
# The library's folder, for the program's run path, is checked_mem's whatever the module.
foreach(query cflags libs variable=libdir)
  set(module ${PACKAGE})
  if(query STREQUAL "variable=libdir")
    set(module checked_mem)
  endif()
  execute_process(COMMAND ${PKG_CONFIG} --${query} ${module} OUTPUT_VARIABLE out
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pkg-config --${query} ${module} failed")
  endif()
  string(REGEX REPLACE "=.*" "" name ${query})
  separate_arguments(pc_${name} UNIX_COMMAND "${out}")
endforeach()
message(STATUS "cflags: ${pc_cflags}; libs: ${pc_libs}")
separate_arguments(flags UNIX_COMMAND "${FLAGS}")
execute_process(COMMAND ${CC} -std=${STD} ${flags} ${SOURCE} ${pc_cflags} ${pc_libs}
                        -Wl,-rpath,${pc_variable} -o ${OUTPUT}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "compiling against pkg-config's flags failed")
endif()
execute_process(COMMAND ${OUTPUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the pkg-config consumer failed")
endif()
