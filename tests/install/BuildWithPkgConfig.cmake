# cmake -DQV_LIB_DIR=... -DQV_PROJECT_DIR=... -DQV_WORK_DIR=... -DQV_PROGRAMS=a,b -P BuildWithPkgConfig.cmake
# builds the project's Makefile with nothing but the installed pkg-config files to find the copy,
# then runs the programs.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/Run.cmake)

fresh_folder(${QV_WORK_DIR})
run(${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${QV_LIB_DIR}/pkgconfig
    make -j 4 -C ${QV_WORK_DIR} -f ${QV_PROJECT_DIR}/Makefile SOURCE_DIR=${QV_PROJECT_DIR})
run_programs(${QV_WORK_DIR} ${QV_LIB_DIR} "${QV_PROGRAMS}")
