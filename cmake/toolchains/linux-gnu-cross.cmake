# Cross builds with Debian's cross compilers (g++-<triple>), for the target named by
# checked_mem_triple and CMAKE_SYSTEM_PROCESSOR, which the including file sets. Libraries,
# headers and packages are found for the target only, under /usr/<triple>; programs for the
# build machine. Test programs run through CMAKE_CROSSCOMPILING_EMULATOR: qemu-user with the
# target's libraries as its root, unless the including file set another.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${checked_mem_triple}-gcc)
set(CMAKE_CXX_COMPILER ${checked_mem_triple}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${checked_mem_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(checked_mem_qemu ${checked_mem_qemu_name})
  if(NOT checked_mem_qemu)
    message(FATAL_ERROR "${checked_mem_qemu_name} not found: install qemu-user to run the "
                        "${CMAKE_SYSTEM_PROCESSOR} tests")
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${checked_mem_qemu} -L /usr/${checked_mem_triple})
endif()
