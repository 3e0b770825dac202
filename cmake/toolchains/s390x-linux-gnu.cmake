# IBM Z, 64-bit and big-endian; tests run under qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(checked_mem_triple s390x-linux-gnu)
set(checked_mem_qemu_name qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
