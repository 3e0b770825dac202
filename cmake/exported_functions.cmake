# Every function the library exports, in one list, each under the version node of the release that
# first exported it: a shared build exports exactly these, each with its node (the linker version
# script is made from this list), each has a manual page or a link to one, and the Debian
# package's symbols file names them with their nodes. Each node inherits the one before it. A
# release that adds functions adds a node at the end for them; no name ever leaves its node.
set(checked_mem_exports
    CHECKED_MEM_1.0
    abort_handler_s ignore_handler_s invoke_safe_mem_constraint_handler
    set_constraint_handler_s set_mem_constraint_handler_s set_thread_mem_constraint_handler_s
    memcpy_s memcpy16_s memcpy32_s memmove_s memmove16_s memmove32_s memset_s memset16_s
    memset32_s wmemcpy_s wmemmove_s
    mem_prim_move mem_prim_move8 mem_prim_move16 mem_prim_move32 mem_prim_set mem_prim_set16
    mem_prim_set32
    CHECKED_MEM_1.1
    memzero_s memzero16_s memzero32_s memcmp_s memcmp16_s memcmp32_s)

# From it: checked_mem_exported_functions, the names; checked_mem_version_nodes, the nodes, oldest
# first; and checked_mem_node_<function>, each function's node.
set(checked_mem_exported_functions)
set(checked_mem_version_nodes)
foreach(checked_mem_entry IN LISTS checked_mem_exports)
  if(checked_mem_entry MATCHES "^CHECKED_MEM_[0-9]+\\.[0-9]+$")
    list(APPEND checked_mem_version_nodes ${checked_mem_entry})
  else()
    list(APPEND checked_mem_exported_functions ${checked_mem_entry})
    list(GET checked_mem_version_nodes -1 checked_mem_node_${checked_mem_entry})
  endif()
endforeach()
unset(checked_mem_entry)

# checked_mem_version_script(<file>): writes the linker version script of the list to <file>
# (rewritten only when it changes): each node's functions global, everything else local.
function(checked_mem_version_script file)
  set(script "")
  set(parent "")
  foreach(node IN LISTS checked_mem_version_nodes)
    string(APPEND script "${node} {\n  global:\n")
    foreach(function IN LISTS checked_mem_exported_functions)
      if(checked_mem_node_${function} STREQUAL node)
        string(APPEND script "    ${function};\n")
      endif()
    endforeach()
    if(parent STREQUAL "")
      string(APPEND script "  local:\n    *;\n};\n")
    else()
      string(APPEND script "} ${parent};\n")
    endif()
    set(parent ${node})
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT "${script}" @ONLY)
endfunction()
