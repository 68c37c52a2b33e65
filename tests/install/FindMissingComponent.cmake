# cmake -DQV_PREFIX=... -DQV_WORK_DIR=... [-DQV_TOOLCHAIN_FILE=...] -P FindMissingComponent.cmake:
# a project that requires a component the package does not have stops at find_package, which names
# the component.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/Run.cmake)

fresh_folder(${QV_WORK_DIR}/source)
file(WRITE ${QV_WORK_DIR}/source/CMakeLists.txt [[
cmake_minimum_required(VERSION 3.25)
project(MissingComponent LANGUAGES CXX)
find_package(Quorventa REQUIRED COMPONENTS designer wayland)
]])
outside_project_options(options)
run_expecting_failure(MESSAGE "has no component wayland"
  COMMAND ${CMAKE_COMMAND} -S ${QV_WORK_DIR}/source -B ${QV_WORK_DIR}/build ${options})
