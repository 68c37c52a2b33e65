# cmake -DQV_BUILD_DIR=... -DQV_PREFIX=... -P InstallCopy.cmake: the build, installed into a fresh
# prefix for the outside projects to use.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/Run.cmake)

fresh_folder(${QV_PREFIX})
run(${CMAKE_COMMAND} --install ${QV_BUILD_DIR} --prefix ${QV_PREFIX})
