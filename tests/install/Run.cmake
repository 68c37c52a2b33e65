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

# Runs each of the comma-separated programs in the folder, which must succeed; a program that
# loads packages by name finds them in the installed copy's library folder through QV_PACKAGE_PATH.
function(run_programs folder library_dir programs)
  string(REPLACE "," ";" programs "${programs}")
  foreach(program IN LISTS programs)
    run(${CMAKE_COMMAND} -E env QV_PACKAGE_PATH=${library_dir} ${folder}/${program})
  endforeach()
endfunction()
