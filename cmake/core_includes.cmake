# Checks what one folder of the core includes, so that its targets keep the
# direction their link lines give them: a file may include the core's headers
# of its own folder, of the folders below it, and the few headers every
# folder shares (the failures, the budget, progress and the sizes), nothing
# else of the core. The core's headers are included by their path from
# src/ ("massage/text/line_list.h"), so no other spelling of one can slip by.
#
#   cmake -DCORE=<the core's folder> -DFOLDER=<folder, or empty for the core's
#         own files> -DBELOW=<folders, comma-separated> [-DSTAMP=<file>]
#         -P core_includes.cmake
#
# The shared headers sit among the core's own files but below every folder:
# they include one another alone.
#
# Prints each include refused, with its file and line, and fails where there
# is one; else touches STAMP, where given.

cmake_minimum_required(VERSION 3.25)

set(shared errors.h progress.h sizes.h text_budget.h)
string(REPLACE "," ";" below "${BELOW}")

if(FOLDER STREQUAL "")
  file(GLOB files LIST_DIRECTORIES false "${CORE}/*.h" "${CORE}/*.cpp")
else()
  file(GLOB_RECURSE files LIST_DIRECTORIES false "${CORE}/${FOLDER}/*.h" "${CORE}/${FOLDER}/*.cpp")
endif()

set(refused 0)
foreach(file ${files})
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
  file(RELATIVE_PATH shown "${CORE}" "${file}")
  foreach(line ${lines})
    if(line MATCHES "#[ \t]*include[ \t]*([\"<])([^\">]*)[\">]")
      set(quote "${CMAKE_MATCH_1}")
      set(header "${CMAKE_MATCH_2}")
    else()
      message("${shown}: an include this check cannot read: ${line}")
      math(EXPR refused "${refused} + 1")
      continue()
    endif()
    if(NOT header MATCHES "^massage/(.*)$")
      # The system's and the standard library's headers come in angle
      # brackets; anything in quotes is ours and must say where it lies.
      if(quote STREQUAL "\"")
        message("${shown}: \"${header}\" is no header of the core, or not named by its path from src/")
        math(EXPR refused "${refused} + 1")
      endif()
      continue()
    endif()
    set(inside "${CMAKE_MATCH_1}")
    set(allowed FALSE)
    if(inside IN_LIST shared)
      set(allowed TRUE)
    elseif(shown IN_LIST shared)
      # A shared header includes nothing but the other shared headers.
    elseif(inside MATCHES "^([^/]*)/")
      if(CMAKE_MATCH_1 STREQUAL FOLDER OR CMAKE_MATCH_1 IN_LIST below)
        set(allowed TRUE)
      endif()
    elseif(FOLDER STREQUAL "")
      set(allowed TRUE)
    endif()
    if(NOT allowed)
      if(shown IN_LIST shared)
        set(rule "a shared header, which may use only the others")
      elseif(FOLDER STREQUAL "")
        set(rule "the core's own files, which may use ${BELOW}")
      elseif(BELOW STREQUAL "")
        set(rule "${FOLDER}/, which may use no other folder")
      else()
        set(rule "${FOLDER}/, which may use only ${BELOW}")
      endif()
      message("${shown}: \"${header}\" lies above ${rule}")
      math(EXPR refused "${refused} + 1")
    endif()
  endforeach()
endforeach()

if(refused GREATER 0)
  message(FATAL_ERROR "${refused} include(s) against the core's layers (src/massage/CMakeLists.txt)")
endif()
if(DEFINED STAMP)
  file(TOUCH "${STAMP}")
endif()
