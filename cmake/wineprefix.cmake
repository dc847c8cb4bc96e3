# Makes the Wine prefix of the Windows tests anew (ACTION=setup) or ends its
# server and removes it (ACTION=cleanup). WINEPREFIX and HOME come from the
# environment ctest gives the test: folders of the build tree, never the
# user's own, since the tests delete the engine's settings and logs.
#   cmake -DACTION=setup|cleanup -DROOT=folder -P wineprefix.cmake
cmake_minimum_required(VERSION 3.22)
if(NOT ROOT OR NOT "$ENV{WINEPREFIX}" MATCHES "^${ROOT}/")
  message(FATAL_ERROR "the Wine prefix '$ENV{WINEPREFIX}' is not below ${ROOT}")
endif()
execute_process(COMMAND wineserver -k ERROR_QUIET OUTPUT_QUIET)
execute_process(COMMAND wineserver -w ERROR_QUIET OUTPUT_QUIET)
file(REMOVE_RECURSE "${ROOT}")
if(ACTION STREQUAL "setup")
  file(MAKE_DIRECTORY "$ENV{HOME}")
  execute_process(COMMAND wineboot --init RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  execute_process(COMMAND wineserver -w)
  if(NOT status EQUAL 0 OR NOT EXISTS "$ENV{WINEPREFIX}/system.reg")
    message(FATAL_ERROR "wineboot could not make the prefix $ENV{WINEPREFIX} (status ${status})")
  endif()
  message(STATUS "a fresh Wine prefix in $ENV{WINEPREFIX}")
endif()
