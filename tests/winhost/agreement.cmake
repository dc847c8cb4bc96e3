# Runs the agreement program against the Linux library and, under Wine,
# against the DLL, and compares the lines they print ("@ ..."); a difference
# fails with the first differing line of each.
#
#   cmake -DNATIVEPROGRAM=... -DNATIVELIBRARY=... -DEMULATOR=wine
#         -DWINDOWSPROGRAM=... -DWINDOWSLIBRARY=... -DSCRATCH=folder -P agreement.cmake
#
# The Linux library keeps its settings and log in its user's folders: they
# point into SCRATCH, which is made anew and removed afterwards. Wine's
# prefix is the one the test runs in.
cmake_minimum_required(VERSION 3.22)

foreach(program NATIVEPROGRAM NATIVELIBRARY WINDOWSPROGRAM WINDOWSLIBRARY)
  if(NOT EXISTS "${${program}}")
    message(FATAL_ERROR "${${program}} does not exist: build the Linux tree (tools/build.sh) and this one")
  endif()
endforeach()

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}/home" "${SCRATCH}/config" "${SCRATCH}/documents" "${SCRATCH}/run")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env HOME=${SCRATCH}/home XDG_CONFIG_HOME=${SCRATCH}/config
          XDG_DOCUMENTS_DIR=${SCRATCH}/documents XDG_RUNTIME_DIR=${SCRATCH}/run
          ${NATIVEPROGRAM} ${NATIVELIBRARY}
  WORKING_DIRECTORY "${SCRATCH}"
  OUTPUT_VARIABLE native RESULT_VARIABLE nativestatus)
execute_process(
  COMMAND ${EMULATOR} ${WINDOWSPROGRAM} ${WINDOWSLIBRARY}
  OUTPUT_VARIABLE windows RESULT_VARIABLE windowsstatus)
file(REMOVE_RECURSE "${SCRATCH}")

# The compared lines, without the Windows line ends; CMake's list separator
# and brackets are replaced, so that each line stays one list element.
function(comparedlines output result)
  string(REPLACE "\r" "" output "${output}")
  string(REPLACE ";" "<semicolon>" output "${output}")
  string(REPLACE "[" "<" output "${output}")
  string(REPLACE "]" ">" output "${output}")
  string(REGEX MATCHALL "@ [^\n]*" lines "${output}")
  set(${result} "${lines}" PARENT_SCOPE)
endfunction()
comparedlines("${native}" nativelines)
comparedlines("${windows}" windowslines)

if(NOT nativestatus EQUAL 0 OR NOT windowsstatus EQUAL 0)
  message(FATAL_ERROR "the agreement program failed: Linux ${nativestatus}, Windows ${windowsstatus}\n"
                      "Linux:\n${native}\nWindows:\n${windows}")
endif()
list(LENGTH nativelines nativecount)
list(LENGTH windowslines windowscount)
set(nativelast "(nothing)")
if(nativecount GREATER 0)
  list(GET nativelines -1 nativelast)
endif()
if(NOT nativelast STREQUAL "@ end")
  message(FATAL_ERROR "the Linux run ended early:\n${native}")
endif()

set(shorter ${nativecount})
if(windowscount LESS shorter)
  set(shorter ${windowscount})
endif()
math(EXPR last "${shorter} - 1")
foreach(i RANGE ${last})
  list(GET nativelines ${i} a)
  list(GET windowslines ${i} b)
  if(NOT a STREQUAL b)
    math(EXPR number "${i} + 1")
    message(FATAL_ERROR "line ${number} differs\n  Linux:   ${a}\n  Windows: ${b}")
  endif()
endforeach()
if(NOT nativecount EQUAL windowscount)
  message(FATAL_ERROR "Linux printed ${nativecount} lines, Windows ${windowscount}; the first ${shorter} agree")
endif()
message(STATUS "${nativecount} lines agree, the last: ${nativelast}")
