# Modules: the runtime packages and the designer library. Their sources are compiled with
# QV_BUILDING_MODULE, which <quorventa/Platform.hpp> reads where the target needs to tell exports
# from imports.
function(qv_add_module target)
  add_library(${target} SHARED ${ARGN})
  target_compile_definitions(${target} PRIVATE QV_BUILDING_MODULE)
endfunction()

# A runtime package, named NAME.bpl. On Linux an ELF shared object whose entry routine
# ModuleEntry is the ELF header's entry address, which the package loader calls; it is not
# exported. On Win32 a DLL whose entry routine is DllMain, which the system calls.
function(qv_add_package target name)
  qv_add_module(${target} ${ARGN})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${name} SUFFIX ".bpl")
  if(QV_TARGET STREQUAL Linux)
    target_link_options(${target} PRIVATE "LINKER:-e,ModuleEntry")
  endif()
endfunction()

# Exceptions cross module bounds, and with DWARF unwinding that takes the one shared unwinder: the
# compiler's runtime DLLs go beside the programs and modules.
if(QV_TARGET STREQUAL Win32)
  foreach(dll libgcc_s_dw2-1.dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    file(COPY ${path} DESTINATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  endforeach()
endif()
