# cmake -DQV_PREFIX=... -P CheckRunpath.cmake: every installed program and library searches only
# absolute or $ORIGIN-relative folders; an empty RUNPATH entry would be the current directory.
cmake_minimum_required(VERSION 3.25)

file(GLOB_RECURSE installed LIST_DIRECTORIES false ${QV_PREFIX}/bin/* ${QV_PREFIX}/lib*/*.so ${QV_PREFIX}/lib*/*.bpl)
if(NOT installed)
  message(FATAL_ERROR "nothing installed under ${QV_PREFIX}")
endif()
foreach(file ${installed})
  execute_process(COMMAND readelf -d ${file} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
  string(REGEX MATCHALL "Library r(un)?path: \\[[^]]*\\]" paths "${dynamic}")
  foreach(path ${paths})
    string(REGEX REPLACE "^.*\\[(.*)\\]$" "\\1" entries "${path}")
    # Each entry keeps a leading ':' so that an empty one stays in the list.
    string(REPLACE ":" ";:" entries ":${entries}")
    foreach(entry ${entries})
      if(NOT entry MATCHES "^:(/|\\$ORIGIN)")
        message(FATAL_ERROR "${file} has the ${path}, with an entry that is neither absolute nor $ORIGIN")
      endif()
    endforeach()
  endforeach()
endforeach()
