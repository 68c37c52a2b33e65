# Installs the build into a fresh prefix, then configures, builds and runs the outside project
# against it, with nothing of the source or build tree on its paths.
set(prefix ${QV_WORK_DIR}/prefix)
set(consumer_build ${QV_WORK_DIR}/consumer)
file(REMOVE_RECURSE ${QV_WORK_DIR})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}\n${output}")
  endif()
endfunction()

run(${CMAKE_COMMAND} --install ${QV_BUILD_DIR} --prefix ${prefix})

# Every installed program and library searches only absolute or $ORIGIN-relative folders: an empty
# RUNPATH entry would be the current directory.
file(GLOB installed ${prefix}/bin/* ${prefix}/lib/*.so ${prefix}/lib/*.bpl)
foreach(file ${installed})
  execute_process(COMMAND readelf -d ${file} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
  string(REGEX MATCHALL "Library r(un)?path: \\[[^]]*\\]" paths "${dynamic}")
  foreach(path ${paths})
    string(REGEX REPLACE "^.*\\[(.*)\\]$" "\\1" entries "${path}")
    string(REPLACE ":" ";:" entries ":${entries}")
    foreach(entry ${entries})
      if(NOT entry MATCHES "^:(/|\\$ORIGIN)")
        message(FATAL_ERROR "${file} has the RUNPATH ${path}, with an entry that is neither absolute nor $ORIGIN")
      endif()
    endforeach()
  endforeach()
endforeach()
run(${CMAKE_COMMAND} -S ${QV_CONSUMER_DIR} -B ${consumer_build} -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${consumer_build})
run(${consumer_build}/board_consumer)
run(${prefix}/bin/quorventa render --dot-font --led-size 3 --columns 6 --out ${QV_WORK_DIR}/board.gif 7)
