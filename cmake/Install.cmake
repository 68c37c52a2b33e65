# make install PREFIX=...: modules and libraries in the library folder, headers under
# include/quorventa/, the tools in bin/ (they find the modules through $ORIGIN), a CMake package
# (find_package(Quorventa [COMPONENTS x11 terminal win32 designer])) and pkg-config files.
include(CMakePackageConfigHelpers)

set(QV_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quorventa)
# What the target builds of these; on Win32 the modules go beside the tools, their import
# libraries to the library folder.
set(QV_INSTALL_TARGETS)
foreach(module vcl35 inet35 quorventa qvdesigner backend_terminal backend_x11 backend_win32)
  if(TARGET ${module})
    list(APPEND QV_INSTALL_TARGETS ${module})
  endif()
endforeach()

install(TARGETS ${QV_INSTALL_TARGETS} EXPORT QuorventaTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
foreach(tool quorventa_cli ledboard qvpkg qvdesign)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

install(EXPORT QuorventaTargets NAMESPACE Quorventa:: DESTINATION ${QV_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/QuorventaConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/QuorventaConfig.cmake INSTALL_DESTINATION ${QV_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/QuorventaConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/QuorventaConfig.cmake ${CMAKE_BINARY_DIR}/QuorventaConfigVersion.cmake
        DESTINATION ${QV_INSTALL_CMAKEDIR})

# pkg-config files that find the prefix from their own place, so the tree can be moved.
file(RELATIVE_PATH QV_PC_TO_PREFIX ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
set(QV_PKG_CONFIG_FILES quorventa)
if(QV_TARGET STREQUAL Linux)
  list(APPEND QV_PKG_CONFIG_FILES quorventa-x11 quorventa-terminal)
endif()
foreach(pc ${QV_PKG_CONFIG_FILES})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${pc}.pc.in ${CMAKE_BINARY_DIR}/pkgconfig/${pc}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/pkgconfig/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

# An installed copy, and small outside projects built and run against it. A sanitized build's
# modules need the sanitizer's runtime in every program, so only plain builds take part, and only
# native ones: the outside project is built with the host's tools.
if(QV_BUILD_TESTS AND NOT QV_SANITIZE AND NOT CMAKE_CROSSCOMPILING)
  add_test(NAME Install.OutsideProjectBuildsAndRunsAgainstTheInstalledCopy
           COMMAND ${CMAKE_COMMAND} -DQV_BUILD_DIR=${CMAKE_BINARY_DIR}
                   -DQV_CONSUMER_DIR=${PROJECT_SOURCE_DIR}/tests/install/consumer
                   -DQV_WORK_DIR=${CMAKE_BINARY_DIR}/install-test
                   -P ${PROJECT_SOURCE_DIR}/tests/install/BuildOutsideProject.cmake)
  set_tests_properties(Install.OutsideProjectBuildsAndRunsAgainstTheInstalledCopy PROPERTIES TIMEOUT 300)
endif()
