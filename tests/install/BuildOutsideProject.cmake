# cmake -DQV_PREFIX=... -DQV_LIB_DIR=... -DQV_PROJECT_DIR=... -DQV_WORK_DIR=... [-DQV_PROGRAMS=a,b]
#       [-DQV_TOOLCHAIN_FILE=... -DQV_RUN_WITH=... -DQV_RUN_ENVIRONMENT=... -DQV_PROGRAM_SUFFIX=...]
#       -P BuildOutsideProject.cmake
# configures and builds the CMake project against the installed copy, with nothing of the source
# or build tree on its paths, then runs the programs.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/Run.cmake)

fresh_folder(${QV_WORK_DIR})
outside_project_options(options)
run(${CMAKE_COMMAND} -S ${QV_PROJECT_DIR} -B ${QV_WORK_DIR} ${options})
run(${CMAKE_COMMAND} --build ${QV_WORK_DIR})
run_programs(${QV_WORK_DIR} ${QV_LIB_DIR} "${QV_PROGRAMS}")
