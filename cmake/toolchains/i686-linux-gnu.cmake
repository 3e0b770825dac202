# 32-bit x86: 32-bit size_t and uintptr_t. The tests run natively on an x86-64 kernel, each
# started by the target's own loader with the target's libraries (Debian's cross packages), so
# that the build machine needs no 32-bit libraries of its own. Not under qemu-i386: there (7.2)
# a forked child that aborts never ends, nor does the threads test.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(checked_mem_triple i686-linux-gnu)
set(checked_mem_loader /usr/${checked_mem_triple}/lib/ld-linux.so.2)
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  execute_process(COMMAND ${checked_mem_loader} --help RESULT_VARIABLE native OUTPUT_QUIET
                  ERROR_QUIET)
  if(NOT native EQUAL 0)
    message(FATAL_ERROR "${checked_mem_loader} does not run: the i686 tests need an x86-64 "
                        "kernel that runs 32-bit programs, and g++-i686-linux-gnu installed")
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${checked_mem_loader} --library-path
      /usr/${checked_mem_triple}/lib)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
