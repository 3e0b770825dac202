# The library as another build system builds it: every source of checked_mem/ compiled by the
# compiler alone, with nothing but the standard, an optimisation level and the repository's
# root on the include path (and -fPIC for the shared library), then archived with ar and linked
# with -shared. The C and the C++ consumer programs are linked with each and run; the shared
# library exports exactly the public functions. The archive calls nothing outside itself but
# what the compilers make of the portable kernels' fill loops without the CMake build's options
# (-fno-tree-loop-distribute-patterns, -fno-builtin): calls of memset (docs/other-build-systems.md).
#
#   cmake -DSOURCE_DIR=<repository> -DOUTPUT_DIR=<scratch> -DCC=<C compiler> -DCXX=<C++ compiler>
#         -DAR=<ar> -DNM=<nm> -DSOURCES=<the CMake build's sources>
#         [-DCXX_STDLIB=OFF] -P plain_build.cmake
file(REMOVE_RECURSE ${OUTPUT_DIR})
file(MAKE_DIRECTORY ${OUTPUT_DIR})

# The sources are every .cpp file of checked_mem/, which is the CMake build's list.
file(GLOB sources ${SOURCE_DIR}/checked_mem/*.cpp)
list(SORT sources)
list(SORT SOURCES)
if(NOT sources STREQUAL SOURCES)
  message(FATAL_ERROR "checked_mem/*.cpp is not the CMake build's list of sources:\n"
                      "${sources}\n${SOURCES}")
endif()

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${ARGN}\n${out}")
  endif()
endfunction()

set(flags -std=c++20 -O2 -I${SOURCE_DIR})
foreach(kind static shared)
  set(objects)
  set(extra "")
  if(kind STREQUAL "shared")
    set(extra -fPIC)
  endif()
  foreach(source IN LISTS sources)
    get_filename_component(name ${source} NAME_WE)
    set(object ${OUTPUT_DIR}/${kind}/${name}.o)
    file(MAKE_DIRECTORY ${OUTPUT_DIR}/${kind})
    run("compiling ${name}.cpp" ${CXX} ${flags} ${extra} -c ${source} -o ${object})
    list(APPEND objects ${object})
  endforeach()
  if(kind STREQUAL "static")
    set(library ${OUTPUT_DIR}/libchecked_mem.a)
    run("archiving" ${AR} rcs ${library} ${objects})
  else()
    set(library ${OUTPUT_DIR}/libchecked_mem.so)
    run("linking the shared library" ${CXX} -shared -o ${library} ${objects})
  endif()

  # The consumers: C with the C compiler (so no C++ runtime may be needed), C++ with the C++ one.
  set(programs c)
  if(NOT CXX_STDLIB STREQUAL "OFF")
    list(APPEND programs cpp)
  endif()
  foreach(lang IN LISTS programs)
    set(program ${OUTPUT_DIR}/${lang}_app_${kind})
    if(lang STREQUAL "c")
      set(compile ${CC} -std=c11)
    else()
      set(compile ${CXX} -std=c++20)
    endif()
    run("linking the ${lang} consumer with the ${kind} library"
        ${compile} -O2 -I${SOURCE_DIR} ${SOURCE_DIR}/tests/consumers/main.${lang} ${library}
        -Wl,-rpath,${OUTPUT_DIR} -o ${program})
    run("the ${lang} consumer of the ${kind} library" ${program})
  endforeach()
  list(JOIN programs " and " ran)
  set(shown ${CXX} ${flags} ${extra})
  list(JOIN shown " " shown)
  message(STATUS "${kind}: ${shown}; the consumers in ${ran} ran")

  if(kind STREQUAL "shared")
    # Exactly the public functions, beyond what the C library's start files define in every
    # shared object (musl's crti.o: _init and _fini).
    include(${SOURCE_DIR}/cmake/exported_functions.cmake)
    include(${SOURCE_DIR}/tests/consumers/nm_names.cmake)
    nm_names(exported -D --defined-only ${library})
    list(REMOVE_ITEM exported _init _fini)
    set(expected ${checked_mem_exported_functions})
    list(SORT exported)
    list(SORT expected)
    if(NOT exported STREQUAL expected)
      message(FATAL_ERROR "the shared library exports: ${exported}\nexpected: ${expected}")
    endif()
    message(STATUS "the shared library exports exactly the public functions")
  else()
    set(LIBRARY ${library})
    set(ALLOW memset)
    include(${SOURCE_DIR}/tests/no_libc_calls.cmake)
  endif()
endforeach()
