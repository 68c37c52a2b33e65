# make install PREFIX=...: the modules and the design-time library in lib/, the headers in
# include/quorventa/, the tools in bin/ (they find the modules through $ORIGIN/../lib), and a
# package configuration in lib/cmake/Quorventa so that another project can
#   find_package(Quorventa)  and  target_link_libraries(app PRIVATE Quorventa::quorventa)
include(CMakePackageConfigHelpers)

set(QV_INSTALL_INCLUDEDIR include/quorventa)
set(QV_INSTALL_CMAKEDIR lib/cmake/Quorventa)

foreach(module vcl35 inet35 quorventa)
  target_include_directories(${module} PUBLIC $<INSTALL_INTERFACE:${QV_INSTALL_INCLUDEDIR}>)
endforeach()

install(TARGETS vcl35 inet35 quorventa EXPORT QuorventaTargets LIBRARY DESTINATION lib)
foreach(library qvdesigner)
  if(TARGET ${library})
    install(TARGETS ${library} LIBRARY DESTINATION lib)
  endif()
endforeach()
foreach(tool quorventa_cli ledboard qvpkg qvdesign)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION bin)
  endif()
endforeach()

foreach(folder platform/vcl35 platform/inet35)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${folder}/ DESTINATION ${QV_INSTALL_INCLUDEDIR}
          FILES_MATCHING PATTERN "*.hpp" PATTERN "internal" EXCLUDE)
endforeach()
# The backends' factories too, so that an application can choose its desktop.
install(FILES ${PROJECT_SOURCE_DIR}/package/ledScroller.h ${PROJECT_SOURCE_DIR}/package/Quorventa.h
              ${PROJECT_SOURCE_DIR}/platform/backends/offscreen/OffscreenBackend.hpp
              ${PROJECT_SOURCE_DIR}/platform/backends/x11/X11Backend.hpp
              ${PROJECT_SOURCE_DIR}/platform/backends/terminal/TerminalBackend.hpp
        DESTINATION ${QV_INSTALL_INCLUDEDIR})

install(EXPORT QuorventaTargets NAMESPACE Quorventa:: DESTINATION ${QV_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/QuorventaConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/QuorventaConfig.cmake INSTALL_DESTINATION ${QV_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/QuorventaConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/QuorventaConfig.cmake ${CMAKE_BINARY_DIR}/QuorventaConfigVersion.cmake
        DESTINATION ${QV_INSTALL_CMAKEDIR})

# An installed copy, and a small outside project built and run against it. A sanitized build's
# modules need the sanitizer's runtime in every program, so only plain builds take part.
if(QV_BUILD_TESTS AND NOT QV_SANITIZE)
  add_test(NAME Install.OutsideProjectBuildsAndRunsAgainstTheInstalledCopy
           COMMAND ${CMAKE_COMMAND} -DQV_BUILD_DIR=${CMAKE_BINARY_DIR}
                   -DQV_CONSUMER_DIR=${PROJECT_SOURCE_DIR}/tests/install/consumer
                   -DQV_WORK_DIR=${CMAKE_BINARY_DIR}/install-test
                   -P ${PROJECT_SOURCE_DIR}/tests/install/BuildOutsideProject.cmake)
  set_tests_properties(Install.OutsideProjectBuildsAndRunsAgainstTheInstalledCopy PROPERTIES TIMEOUT 300)
endif()
