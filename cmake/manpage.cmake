# Writes the man page of the vorn command with help2man: the top-level help,
# and a section COMMANDS with every subcommand's own help (and the actions
# of a command that has them, as book build and book show), so that the page
# documents each of them, not only the usage line.
# Run as: cmake -DVORN=... -DHELP2MAN=... -DOUTPUT=... -DVERSION=... -DSUMMARY=... -P manpage.cmake

function(helptext words result)
  execute_process(COMMAND ${VORN} ${words} --help OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "vorn ${words} --help failed: ${status}")
  endif()
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

# A help text as roff lines kept as they are: backslashes escaped, and a
# line that begins with a dot or a quote kept from being read as a request.
function(roffblock title text result)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${result} ".SS \"${title}\"\n.nf\n${text}\n.fi\n" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${VORN} help OUTPUT_VARIABLE top RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vorn help failed: ${status}")
endif()
# The command table: a line "  NAME  what it does" for each.
string(REGEX REPLACE ".*\nCommands:\n" "" table "${top}")
string(REGEX REPLACE "\n\n.*" "" table "${table}")
string(REPLACE "\n" ";" rows "${table}")
set(names)
foreach(row ${rows})
  if(row MATCHES "^  ([a-z]+) ")
    list(APPEND names "${CMAKE_MATCH_1}")
  endif()
endforeach()

set(sections "[COMMANDS]\nEach command's options, as its own \\fB--help\\fR gives them.\n")
foreach(name ${names})
  helptext("${name}" text)
  roffblock("vorn ${name}" "${text}" block)
  string(APPEND sections "${block}")
  # A command of actions ("ACTION  build or show") gets each action's help.
  if(text MATCHES "\n  ACTION +([a-z]+( or [a-z]+)*)")
    string(REPLACE " or " ";" actions "${CMAKE_MATCH_1}")
    foreach(action ${actions})
      helptext("${name};${action}" actiontext)
      roffblock("vorn ${name} ${action}" "${actiontext}" block)
      string(APPEND sections "${block}")
    endforeach()
  endif()
endforeach()

get_filename_component(folder "${OUTPUT}" DIRECTORY)
set(include "${folder}/vorn-commands.h2m")
file(WRITE "${include}" "${sections}")
execute_process(
  COMMAND ${HELP2MAN} --no-discard-stderr --no-info --section=1 "--name=${SUMMARY}" "--version-string=${VERSION}"
          "--include=${include}" "--output=${OUTPUT}" ${VORN}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed: ${status}")
endif()
