# A shared build exports exactly the public functions.
set(expected abort_handler_s ignore_handler_s invoke_safe_mem_constraint_handler mem_prim_move
    mem_prim_move16 mem_prim_move32 mem_prim_move8 mem_prim_set mem_prim_set16 mem_prim_set32
    memcpy16_s memcpy32_s memcpy_s memmove16_s memmove32_s memmove_s memset16_s memset32_s
    memset_s set_constraint_handler_s set_mem_constraint_handler_s
    set_thread_mem_constraint_handler_s wmemcpy_s wmemmove_s)
include(${CMAKE_CURRENT_LIST_DIR}/nm_names.cmake)
nm_names(exported -D --defined-only ${LIBRARY})
list(SORT exported)
list(SORT expected)
if(NOT exported STREQUAL expected)
  message(FATAL_ERROR "exported: ${exported}\nexpected: ${expected}")
endif()
message(STATUS "exports exactly the public functions")
