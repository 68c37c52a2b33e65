# The system the modules are built for: Linux (ELF, the default), Win32 (PE32, from
# cmake/toolchain-win32.cmake) or Web (WebAssembly from emscripten, run by node or a browser). A
# unit that needs the system keeps one source per target beside its portable ones, named for the
# target (FontEngineLinux.cpp, FontEngineWin32.cpp, FontEngineWeb.cpp); only the target's own are
# built. Tests are chosen the same way and by nothing else (X11BackendLinuxTest.cpp).
if(EMSCRIPTEN)
  set(QV_TARGET Web)
elseif(WIN32)
  set(QV_TARGET Win32)
else()
  set(QV_TARGET Linux)
endif()
set(QV_TARGETS Linux Win32 Web)
# A source that several targets share but not all is named for a group of them, as a source of one
# is named for it (FileAsideNativeTest.cpp, FontEngineFreeType.cpp):
#   Native    processes, module files and files of the machine's own: Linux, Win32
#   Posix     a POSIX C library: Linux, Web
#   Futex     waits on a futex word: Linux, Web
#   FreeType  text drawn by FreeType: Linux, Web
#   Libpng    PNG read and written by libpng: Linux, Web
set(QV_TARGET_GROUP_Native Linux Win32)
set(QV_TARGET_GROUP_Posix Linux Web)
set(QV_TARGET_GROUP_Futex Linux Web)
set(QV_TARGET_GROUP_FreeType Linux Web)
set(QV_TARGET_GROUP_Libpng Linux Web)
set(QV_TARGET_GROUPS Native Posix Futex FreeType Libpng)

# qv_glob_sources(VAR [RECURSE] pattern...): the sources the patterns find, less those of the
# other targets and of the groups the target is not in.
function(qv_glob_sources var)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "RECURSE" "" "")
  if(ARG_RECURSE)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${ARG_UNPARSED_ARGUMENTS})
  else()
    file(GLOB found CONFIGURE_DEPENDS ${ARG_UNPARSED_ARGUMENTS})
  endif()
  set(others ${QV_TARGETS})
  list(REMOVE_ITEM others ${QV_TARGET})
  foreach(group IN LISTS QV_TARGET_GROUPS)
    if(NOT QV_TARGET IN_LIST QV_TARGET_GROUP_${group})
      list(APPEND others ${group})
    endif()
  endforeach()
  foreach(other IN LISTS others)
    list(FILTER found EXCLUDE REGEX "${other}(Test)?\\.cpp$")
  endforeach()
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# A program of the project. On Win32 it gets standard streams that carry bytes as they are, as on
# Linux, where the C runtime would turn line ends into CR LF.
if(QV_TARGET STREQUAL Win32)
  add_library(qv_standard_streams OBJECT ${PROJECT_SOURCE_DIR}/tools/StandardStreamsWin32.cpp)
endif()
function(qv_add_program target)
  add_executable(${target} ${ARGN})
  if(TARGET qv_standard_streams)
    target_link_libraries(${target} PRIVATE qv_standard_streams)
  endif()
endfunction()

# A path as the built programs see it. Under wine the host's root is drive Z:, and a path without
# a drive is not absolute there.
function(qv_program_path var path)
  if(QV_TARGET STREQUAL Win32 AND CMAKE_CROSSCOMPILING)
    set(path "Z:${path}")
  endif()
  set(${var} ${path} PARENT_SCOPE)
endfunction()

# qv_vectorize_loops(source...): loops over counts known only at run time, which GCC's default
# cost model leaves scalar in a release build; other compilers keep their own model.
function(qv_vectorize_loops)
  if(CMAKE_CXX_COMPILER_ID STREQUAL GNU)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS -fvect-cost-model=cheap)
  endif()
endfunction()
