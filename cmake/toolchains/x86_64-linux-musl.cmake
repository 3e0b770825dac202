# x86-64 with musl as the C library (Debian's musl-tools). musl-gcc compiles the library's C++
# sources too: they include only C headers, which it takes from musl alone. Debian has no C++
# standard library built for musl, so the build has none (CHECKED_MEM_CXX_STDLIB OFF): the
# library and the tests written in C, which run natively.
find_program(checked_mem_musl_gcc NAMES musl-gcc x86_64-linux-musl-gcc)
if(NOT checked_mem_musl_gcc)
  message(FATAL_ERROR "musl-gcc not found: install musl-tools")
endif()
set(CMAKE_C_COMPILER ${checked_mem_musl_gcc})
set(CMAKE_CXX_COMPILER ${checked_mem_musl_gcc})
# The archiver of the gcc that musl-gcc wraps, which reads link-time-optimised objects.
find_program(checked_mem_gcc_ar gcc-ar REQUIRED)
find_program(checked_mem_gcc_ranlib gcc-ranlib REQUIRED)
foreach(lang C CXX)
  set(CMAKE_${lang}_COMPILER_AR ${checked_mem_gcc_ar})
  set(CMAKE_${lang}_COMPILER_RANLIB ${checked_mem_gcc_ranlib})
endforeach()
set(CHECKED_MEM_CXX_STDLIB OFF CACHE BOOL "A C++ standard library exists for the target")
