# Every function the library exports, in one list: a shared build exports exactly these, each has
# a manual page or a link to one, and the Debian package's symbols file names them.
set(checked_mem_exported_functions
    abort_handler_s ignore_handler_s invoke_safe_mem_constraint_handler
    set_constraint_handler_s set_mem_constraint_handler_s set_thread_mem_constraint_handler_s
    memcpy_s memcpy16_s memcpy32_s memmove_s memmove16_s memmove32_s memset_s memset16_s
    memset32_s wmemcpy_s wmemmove_s memzero_s memzero16_s memzero32_s memcmp_s memcmp16_s
    memcmp32_s
    mem_prim_move mem_prim_move8 mem_prim_move16 mem_prim_move32 mem_prim_set mem_prim_set16
    mem_prim_set32)
