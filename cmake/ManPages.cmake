# Man pages made at build time from the tools' own --help by help2man, so that they say what the
# tools do: one page a tool, and one a subcommand (quorventa-render(1), as git-commit(1) is git's),
# each with the sections of tools/man/common.h2m and of tools/man/PAGE.h2m where there is one.
# Without help2man, or where the tools built cannot run (a cross build), there are none, and the
# configuration says so.
find_program(QV_HELP2MAN help2man)
set(QV_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(QV_MAN_SOURCES ${PROJECT_SOURCE_DIR}/tools/man)
if(QV_HELP2MAN AND NOT CMAKE_CROSSCOMPILING)
  set(QV_MAN_PAGES ON)
  add_custom_target(man_pages ALL)
else()
  set(QV_MAN_PAGES OFF)
  message(WARNING "No man pages: help2man is missing (scripts/install-deps installs it) or the tools cannot run here")
endif()

# One page from what program prints for --help; program may be a script that runs a subcommand.
function(qv_help2man page program summary depends)
  set(includes --include=${QV_MAN_SOURCES}/common.h2m)
  set(depends ${depends} ${QV_MAN_SOURCES}/common.h2m)
  if(EXISTS ${QV_MAN_SOURCES}/${page}.h2m)
    list(APPEND includes --include=${QV_MAN_SOURCES}/${page}.h2m)
    list(APPEND depends ${QV_MAN_SOURCES}/${page}.h2m)
  endif()
  add_custom_command(OUTPUT ${QV_MAN_DIR}/${page}.1
                     COMMAND ${QV_HELP2MAN} --no-info --section=1 --version-string=${PROJECT_VERSION}
                             "--name=${summary}" "--source=Quorventa ${PROJECT_VERSION}" "--manual=User Commands"
                             ${includes} --output=${QV_MAN_DIR}/${page}.1 ${program}
                     DEPENDS ${depends}
                     COMMENT "Man page ${page}(1)"
                     VERBATIM)
  add_custom_target(man_${page} DEPENDS ${QV_MAN_DIR}/${page}.1)
  add_dependencies(man_pages man_${page})
  install(FILES ${QV_MAN_DIR}/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# qv_man_pages(TARGET NAME SUMMARY [SUBCOMMANDS name summary ...]): the tool's page and its
# subcommands' pages.
function(qv_man_pages target name summary)
  if(NOT QV_MAN_PAGES)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 3 ARG "" "" "SUBCOMMANDS")
  qv_help2man(${name} $<TARGET_FILE:${target}> "${summary}" ${target})
  while(ARG_SUBCOMMANDS)
    list(POP_FRONT ARG_SUBCOMMANDS subcommand subcommand_summary)
    set(runner ${QV_MAN_DIR}/run/${name}-${subcommand})
    file(GENERATE OUTPUT ${runner} CONTENT "#!/bin/sh\nexec '$<TARGET_FILE:${target}>' ${subcommand} \"$@\"\n"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    qv_help2man(${name}-${subcommand} ${runner} "${subcommand_summary}" "${target};${runner}")
  endwhile()
endfunction()
