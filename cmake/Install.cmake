# make install PREFIX=...: in the GNU install folders, the modules and libraries in the library
# folder, the headers under include/quorventa/, the tools in bin/ with their man pages and bash
# completion, a CMake package (find_package(Quorventa [COMPONENTS x11 terminal designer]), win32
# instead of x11 and terminal on Win32) and pkg-config files (quorventa, quorventa-x11, quorventa-terminal, quorventa-designer). The tools and libraries find each other
# relative to their own place, and so do the pkg-config files, so the tree can be moved.
include(CMakePackageConfigHelpers)

set(QV_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quorventa)
# What the target builds of these. On Win32 the modules go beside the tools, where the system
# finds them, and their import libraries to the library folder.
set(QV_INSTALL_LIBRARIES)
foreach(library vcl35 inet35 quorventa qvdesigner backend_terminal backend_x11 backend_win32)
  if(TARGET ${library})
    list(APPEND QV_INSTALL_LIBRARIES ${library})
  endif()
endforeach()
set(QV_INSTALL_TOOLS)
foreach(tool quorventa_cli ledboard qvpkg qvdesign)
  if(TARGET ${tool})
    list(APPEND QV_INSTALL_TOOLS ${tool})
  endif()
endforeach()

file(RELATIVE_PATH QV_BIN_TO_LIB ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set_target_properties(${QV_INSTALL_LIBRARIES} PROPERTIES INSTALL_RPATH "$ORIGIN")
set_target_properties(${QV_INSTALL_TOOLS} PROPERTIES INSTALL_RPATH "$ORIGIN/${QV_BIN_TO_LIB}")

install(TARGETS ${QV_INSTALL_LIBRARIES} EXPORT QuorventaTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS ${QV_INSTALL_TOOLS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The compiler's runtime, which every program and module of the target needs, beside them.
if(QV_COMPILER_RUNTIME_DLLS)
  install(FILES ${QV_COMPILER_RUNTIME_DLLS} DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The tools' man pages (cmake/ManPages.cmake) and their bash completion, one script for the four,
# found by each name.
qv_man_pages(quorventa_cli quorventa "an LED message board in the terminal, as a PNG or as a GIF"
  SUBCOMMANDS play "scroll the LED board in this terminal" render "write the LED board as a PNG or GIF")
qv_man_pages(ledboard ledboard "an LED message board in a window of its own")
qv_man_pages(qvpkg qvpkg "show what a Quorventa package module holds"
  SUBCOMMANDS info "a package's description, version, requirements and units"
              resources "a package's resources, one a line"
              resource "the bytes of one resource of a package"
              exports "the names a package exports"
              units "a package's unit table in initialization order")
qv_man_pages(qvdesign qvdesign "run form designer commands from a script")
foreach(tool quorventa ledboard qvpkg qvdesign)
  install(FILES ${PROJECT_SOURCE_DIR}/tools/completion/quorventa-tools.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${tool})
endforeach()

install(EXPORT QuorventaTargets NAMESPACE Quorventa:: DESTINATION ${QV_INSTALL_CMAKEDIR})
# The package configuration's components: the backends this target builds, and the designer.
if(QV_TARGET STREQUAL Linux)
  set(QV_PACKAGE_COMPONENTS "x11 terminal designer")
else()
  set(QV_PACKAGE_COMPONENTS "win32 designer")
endif()
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/QuorventaConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/QuorventaConfig.cmake INSTALL_DESTINATION ${QV_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/QuorventaConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/QuorventaConfig.cmake ${CMAKE_BINARY_DIR}/QuorventaConfigVersion.cmake
        DESTINATION ${QV_INSTALL_CMAKEDIR})

file(RELATIVE_PATH QV_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" QV_PC_TO_PREFIX "${QV_PC_TO_PREFIX}")
set(QV_PKG_CONFIG_FILES quorventa quorventa-designer)
if(QV_TARGET STREQUAL Linux)
  list(APPEND QV_PKG_CONFIG_FILES quorventa-x11 quorventa-terminal)
endif()
foreach(pc ${QV_PKG_CONFIG_FILES})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${pc}.pc.in ${CMAKE_BINARY_DIR}/pkgconfig/${pc}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/pkgconfig/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
