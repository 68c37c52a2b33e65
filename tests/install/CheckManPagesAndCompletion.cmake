# cmake -DQV_PREFIX=... -DQV_MAN_PAGES=... -P CheckManPagesAndCompletion.cmake: each tool, and each of
# its commands, has its man page installed, made from its help: the page names its options and
# reads as a man page; and bash completes the tools from the completion installed for each.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/Run.cmake)

# QV_MAN_PAGES: "page:an option it documents,..."
string(REPLACE "," ";" pages "${QV_MAN_PAGES}")
foreach(entry IN LISTS pages)
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 page)
  list(GET entry 1 option)
  set(file ${QV_PREFIX}/share/man/man1/${page}.1)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "no man page ${file}")
  endif()
  file(READ ${file} text)
  string(TOUPPER "${page}" title)
  string(REPLACE "-" "\\-" option "${option}")
  foreach(expected ".TH ${title} \"1\"" ".SH NAME" ".SH \"EXIT STATUS\"" "${option}")
    string(FIND "${text}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${file} does not hold ${expected}")
    endif()
  endforeach()
  run(groff -man -Tutf8 -ww -z ${file})
endforeach()

foreach(tool quorventa ledboard qvpkg qvdesign)
  set(script ${QV_PREFIX}/share/bash-completion/completions/${tool})
  if(NOT EXISTS ${script})
    message(FATAL_ERROR "no bash completion ${script}")
  endif()
endforeach()
set(complete "source ${QV_PREFIX}/share/bash-completion/completions/quorventa
COMP_WORDS=(${QV_PREFIX}/bin/quorventa render --led-c)
COMP_CWORD=2
_quorventa_tools
echo \"\${COMPREPLY[*]}\"")
execute_process(COMMAND bash -c "${complete}" OUTPUT_VARIABLE completed RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT completed STREQUAL "--led-color\n")
  message(FATAL_ERROR "the installed completion gives '${completed}' for 'quorventa render --led-c'")
endif()
