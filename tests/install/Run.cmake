# What the install tests' scripts share: run(COMMAND...) runs a program and stops the script with
# its command line and output when it fails; run_expecting_failure(MESSAGE text COMMAND...) wants
# it to fail with the text in its output.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " line)
    message(FATAL_ERROR "${line}\nended with ${status}:\n${output}")
  endif()
  message(STATUS "${output}")
endfunction()

function(run_expecting_failure)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "MESSAGE" "COMMAND")
  execute_process(COMMAND ${ARG_COMMAND} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  list(JOIN ARG_COMMAND " " line)
  if(status EQUAL 0)
    message(FATAL_ERROR "${line}\nsucceeded, but should have failed:\n${output}")
  endif()
  string(FIND "${output}" "${ARG_MESSAGE}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${line}\nfailed without saying \"${ARG_MESSAGE}\":\n${output}")
  endif()
endfunction()

# A fresh, empty folder.
function(fresh_folder folder)
  file(REMOVE_RECURSE ${folder})
  file(MAKE_DIRECTORY ${folder})
endfunction()

# The options that configure an outside project against the installed copy, with the toolchain
# file QV_TOOLCHAIN_FILE when the copy is for another system.
function(outside_project_options var)
  set(options -DCMAKE_PREFIX_PATH=${QV_PREFIX})
  if(QV_TOOLCHAIN_FILE)
    list(APPEND options -DCMAKE_TOOLCHAIN_FILE=${QV_TOOLCHAIN_FILE})
  endif()
  set(${var} ${options} PARENT_SCOPE)
endfunction()

# Runs each of the comma-separated programs in the folder, which must succeed; a program that
# loads packages by name finds them in the installed copy's module folder through QV_PACKAGE_PATH.
# A program for another system has the name QV_PROGRAM_SUFFIX ends and runs through QV_RUN_WITH (its
# command, comma-separated), with the variables of QV_RUN_ENVIRONMENT (NAME=value, comma-separated).
function(run_programs folder library_dir programs)
  string(REPLACE "," ";" programs "${programs}")
  string(REPLACE "," ";" run_with "${QV_RUN_WITH}")
  string(REPLACE "," ";" environment "${QV_RUN_ENVIRONMENT}")
  foreach(program IN LISTS programs)
    run(${CMAKE_COMMAND} -E env QV_PACKAGE_PATH=${library_dir} ${environment} ${run_with} ${folder}/${program}${QV_PROGRAM_SUFFIX})
  endforeach()
endfunction()
