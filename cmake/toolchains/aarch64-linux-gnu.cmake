# 64-bit Arm, little-endian; tests run under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(checked_mem_triple aarch64-linux-gnu)
set(checked_mem_qemu_name qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
