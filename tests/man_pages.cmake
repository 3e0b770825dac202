# Checks the manual pages under MAN_DIR/man3 as man(1) would show them:
# - every page renders with GROFF -man -ww -z (all warnings), for print and for a terminal,
#   without a single line of output (with tbl where its first line asks for it, as man does);
# - a page carries the sections NAME, SYNOPSIS, DESCRIPTION, RETURN VALUE, EXAMPLES and SEE ALSO
#   and names the version VERSION in its title line;
# - a link is a symbolic link `<page>.3` in the same folder to a page, not to another link, whose
#   NAME lists the link's name (so that whatis and apropos find it), and it renders as its page
#   from any working directory (as `man -l man/man3/<link>.3` shows it from the repository's
#   root);
# - every exported function has a page or a link.
cmake_minimum_required(VERSION 3.25)
if(NOT GROFF)
  message("SKIPPED: groff not found (Debian: groff-base)")
  return()
endif()
include(${FUNCTIONS})

file(GLOB files RELATIVE ${MAN_DIR}/man3 ${MAN_DIR}/man3/*)
set(failures)
set(pages)
set(links)
foreach(file IN LISTS files)
  if(NOT file MATCHES "^(.+)\\.3$")
    list(APPEND failures "${file}: not a section 3 page")
    continue()
  endif()
  set(name ${CMAKE_MATCH_1})
  if(IS_SYMLINK ${MAN_DIR}/man3/${file})
    list(APPEND links ${name})
  else()
    list(APPEND pages ${name})
  endif()
endforeach()

foreach(name IN LISTS pages)
  file(READ ${MAN_DIR}/man3/${name}.3 text)
  set(preprocessors)
  if(text MATCHES "^'\\\\\" t\n")
    set(preprocessors -t)
  endif()
  # For print (groff's default device) and for a terminal as man shows it: UTF-8, 78 columns,
  # one continuous page.
  foreach(device "" "-Tutf8;-rcR=1")
    execute_process(COMMAND ${GROFF} ${preprocessors} -man -ww -z ${device} man3/${name}.3
                    WORKING_DIRECTORY ${MAN_DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                    ERROR_VARIABLE out)
    if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
      list(APPEND failures "${name}(3) does not render cleanly (${device}):\n${out}")
    endif()
  endforeach()
  string(TOUPPER ${name} title)
  if(NOT text MATCHES "(^|\n)\\.TH ${title} 3 [0-9-]+ \"checked_mem ${VERSION}\" ")
    list(APPEND failures "${name}(3): no title line .TH ${title} 3 <date> \"checked_mem ${VERSION}\"")
  endif()
  foreach(section NAME SYNOPSIS DESCRIPTION "RETURN VALUE" EXAMPLES "SEE ALSO")
    if(NOT text MATCHES "\n\\.SH ${section}\n")
      list(APPEND failures "${name}(3): no section ${section}")
    endif()
  endforeach()
  string(REGEX MATCH "\n\\.SH NAME\n([^\n]*) \\\\- " whatis "${text}")
  string(REGEX REPLACE ", " ";" names_${name} "${CMAKE_MATCH_1}")
  if(NOT name IN_LIST names_${name})
    list(APPEND failures "${name}(3): its NAME line does not list ${name}")
  endif()
endforeach()

# What groff prints for the page at PATH, rendered from the file system's root.
function(render path out_var)
  execute_process(COMMAND ${GROFF} -t -man -Tutf8 ${path} WORKING_DIRECTORY /
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${out_var} "${rc}:${err}:${out}" PARENT_SCOPE)
endfunction()

foreach(name IN LISTS links)
  file(READ_SYMLINK ${MAN_DIR}/man3/${name}.3 target)
  if(NOT target MATCHES "^([^/]+)\\.3$")
    list(APPEND failures "${name}(3): a link points to <page>.3 in its own folder, not ${target}")
  elseif(NOT CMAKE_MATCH_1 IN_LIST pages)
    list(APPEND failures "${name}(3) links to ${CMAKE_MATCH_1}(3), which is not a page")
  elseif(NOT name IN_LIST names_${CMAKE_MATCH_1})
    list(APPEND failures "${name}(3) links to ${CMAKE_MATCH_1}(3), whose NAME does not list it")
  else()
    render(${MAN_DIR}/man3/${name}.3 link_text)
    render(${MAN_DIR}/man3/${target} page_text)
    if(NOT link_text STREQUAL page_text OR link_text MATCHES "^0::$")
      list(APPEND failures "${name}(3) does not render as ${target} from another folder")
    endif()
  endif()
endforeach()

foreach(function IN LISTS checked_mem_exported_functions)
  if(NOT function IN_LIST pages AND NOT function IN_LIST links)
    list(APPEND failures "${function}: no manual page and no link")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n" failures)
  message(FATAL_ERROR "${failures}")
endif()
list(LENGTH pages n_pages)
list(LENGTH links n_links)
message(STATUS "${n_pages} pages and ${n_links} links render cleanly; every exported function has one")
