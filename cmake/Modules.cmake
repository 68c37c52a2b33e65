# Modules: the runtime packages and the designer library. Their sources are compiled with
# QV_BUILDING_MODULE, which <quorventa/Platform.hpp> reads where the target needs to tell exports
# from imports.
# A web program has no module files: there each module is a static library that it links whole.
function(qv_add_module target)
  if(QV_TARGET STREQUAL Web)
    add_library(${target} STATIC ${ARGN})
  else()
    add_library(${target} SHARED ${ARGN})
  endif()
  target_compile_definitions(${target} PRIVATE QV_BUILDING_MODULE)
endfunction()

# A runtime package, named NAME.bpl. On Linux an ELF shared object whose entry routine
# ModuleEntry is the ELF header's entry address, which the package loader calls; it is not
# exported. On Win32 a DLL whose entry routine is DllMain, which the system calls, and whose
# resource section is made, while it links, from the directory its sources build (qv_rsrc). On the
# web a static library (libNAME.a) without resources, linked into the program.
function(qv_add_package target name)
  qv_add_module(${target} ${ARGN})
  if(QV_TARGET STREQUAL Web)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name})
    return()
  endif()
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${name} SUFFIX ".bpl")
  if(QV_TARGET STREQUAL Linux)
    target_link_options(${target} PRIVATE "LINKER:-e,ModuleEntry")
  elseif(QV_TARGET STREQUAL Win32)
    qv_rsrc(${target})
  endif()
endfunction()

if(QV_TARGET STREQUAL Win32)
  # The converter from the directory that QV_MODULE_RESOURCES puts in an object's section .qvrsrc
  # to the system's resource file runs on the build machine, so it is built with the host's
  # compiler as a project of its own.
  include(ExternalProject)
  set(QV_QVRES ${CMAKE_BINARY_DIR}/host/qvres)
  ExternalProject_Add(qvres_host
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/tools/qvres
    BINARY_DIR ${CMAKE_BINARY_DIR}/host
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${QV_QVRES})
endif()

# The module's resources, from the same compile-time tables as on Linux: before the link, qvres
# turns the directory one of its objects holds into a resource file, windres that into an object
# with the .rsrc section, and the link takes it in; afterwards the directory's own section goes,
# so that the module keeps its resources in one place.
function(qv_rsrc target)
  set(resources ${CMAKE_CURRENT_BINARY_DIR}/${target}.res)
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${target}.rsrc.obj)
  add_custom_command(TARGET ${target} PRE_LINK
    COMMAND ${QV_QVRES} ${resources} $<TARGET_OBJECTS:${target}>
    COMMAND ${CMAKE_RC_COMPILER} -J res -O coff -i ${resources} -o ${object}
    VERBATIM COMMAND_EXPAND_LISTS)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --remove-section=.qvrsrc $<TARGET_FILE:${target}>
    VERBATIM)
  target_link_options(${target} PRIVATE ${object})
  add_dependencies(${target} qvres_host)
endfunction()

# Exceptions cross module bounds, and with DWARF unwinding that takes the one shared unwinder: the
# compiler's runtime DLLs go beside the programs and modules, in the build and where it installs
# (QV_COMPILER_RUNTIME_DLLS).
if(QV_TARGET STREQUAL Win32)
  set(QV_COMPILER_RUNTIME_DLLS)
  foreach(dll libgcc_s_dw2-1.dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT IS_ABSOLUTE ${path} OR NOT EXISTS ${path})
      message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where its ${dll} is: it says '${path}'")
    endif()
    file(COPY ${path} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
    list(APPEND QV_COMPILER_RUNTIME_DLLS ${path})
  endforeach()
  # Programs and modules of 32 bits reach the 4 GiB of a 64-bit system's 32-bit process, not 2 GiB,
  # so that a picture as large as the layer allows can be had.
  add_link_options(LINKER:--large-address-aware)
endif()
