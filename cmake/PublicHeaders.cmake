# Public headers are included as <quorventa/Name.hpp> alike in the build tree and once installed:
# each is linked into the build's include folder and installed under the same name.
set(QV_BUILD_INCLUDE_DIR ${CMAKE_BINARY_DIR}/include)

# qv_public_headers(TARGET [SUBFOLDER folder] header...): the headers, relative to the calling
# folder, become TARGET's public interface.
function(qv_public_headers target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "SUBFOLDER" "")
  set(folder quorventa)
  if(ARG_SUBFOLDER)
    set(folder quorventa/${ARG_SUBFOLDER})
  endif()
  file(MAKE_DIRECTORY ${QV_BUILD_INCLUDE_DIR}/${folder})
  foreach(header ${ARG_UNPARSED_ARGUMENTS})
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${QV_BUILD_INCLUDE_DIR}/${folder}/${name} SYMBOLIC)
    install(FILES ${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${folder})
  endforeach()
  get_target_property(has_include_dir ${target} QV_PUBLIC_INCLUDE_DIR)
  if(has_include_dir)
    return()
  endif()
  set_target_properties(${target} PROPERTIES QV_PUBLIC_INCLUDE_DIR ON)
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${QV_BUILD_INCLUDE_DIR}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
endfunction()

# qv_target_header(TARGET header): the calling folder's header for the target being built,
# named for it (Sub/NameLinux.hpp, Sub/NameWin32.hpp), becomes TARGET's public <quorventa/Name.hpp>.
function(qv_target_header target header)
  get_filename_component(folder ${header} DIRECTORY)
  get_filename_component(name ${header} NAME)
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/${name}${QV_TARGET}.hpp)
  file(CREATE_LINK ${source} ${QV_BUILD_INCLUDE_DIR}/quorventa/${name}.hpp SYMBOLIC)
  install(FILES ${source} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quorventa RENAME ${name}.hpp)
endfunction()
