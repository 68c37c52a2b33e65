# The WebAssembly build (preset web): emscripten with threads, FreeType and libpng from
# scripts/web-libraries, which builds them into QV_WEB_LIBRARIES once.
set(QV_WEB_LIBRARIES ${CMAKE_BINARY_DIR}/libraries/prefix CACHE PATH
    "Where scripts/web-libraries installed FreeType, libpng and zlib for the web build")
if(NOT EXISTS ${QV_WEB_LIBRARIES}/lib/libfreetype.a)
  message(FATAL_ERROR "No FreeType for the web build in ${QV_WEB_LIBRARIES}: "
                      "scripts/web-libraries ${CMAKE_BINARY_DIR}/libraries builds it")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${QV_WEB_LIBRARIES})
list(APPEND CMAKE_PREFIX_PATH ${QV_WEB_LIBRARIES})
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(Freetype REQUIRED)
# FreeType's static library is found without its own dependency, zlib, which vcl35 links too.

# Every object takes part in threads: the scroll threads and the waits of the UI thread are real.
# Programs run their main on a worker, so that the page's or node's own thread stays free to start
# threads and to carry out what a worker asks of it; memory grows as pictures need it (emscripten
# warns that this slows JavaScript code that reads memory under threads: ours runs in the wasm).
# Exceptions are the layers' errors, so they are caught (emscripten ignores them by default). No
# code is placed at run time: nothing is built position-independent.
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)
add_compile_options(-pthread -fexceptions)
add_link_options(-pthread -fexceptions -Wno-pthreads-mem-growth "SHELL:-s PROXY_TO_PTHREAD=1" "SHELL:-s EXIT_RUNTIME=1" "SHELL:-s ALLOW_MEMORY_GROWTH=1"
                 "SHELL:-s INITIAL_MEMORY=64MB")

# qv_web_faces(TARGET face...): an object library that embeds the faces (file names in
# /usr/share/fonts/truetype/dejavu) in the program that links it, for the web font engine to offer;
# the first face is the default one. A page has no font files to find.
set(QV_FACE_DIR /usr/share/fonts/truetype/dejavu)
function(qv_web_faces target)
  set(content "// Made by cmake/Web.cmake: the faces this program offers, in its data.\n")
  string(APPEND content "#include \"EmbeddedFacesWebInternal.hpp\"\n\n")
  set(index 0)
  set(table "")
  foreach(face ${ARGN})
    if(NOT EXISTS ${QV_FACE_DIR}/${face})
      message(FATAL_ERROR "The web build's face ${QV_FACE_DIR}/${face} is missing: scripts/install-deps web installs it")
    endif()
    string(APPEND content "__asm__(\".section .rodata.qv_face_${index},\\\"\\\",@\\n\"\n"
                          "        \"qv_face_${index}_start:\\n\"\n"
                          "        \".incbin \\\"${QV_FACE_DIR}/${face}\\\"\\n\"\n"
                          "        \"qv_face_${index}_end:\\n\");\n"
                          "extern \"C\" const unsigned char qv_face_${index}_start[], qv_face_${index}_end[];\n")
    string(APPEND table "    {\"${face}\", {qv_face_${index}_start, qv_face_${index}_end}},\n")
    set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp APPEND PROPERTY OBJECT_DEPENDS ${QV_FACE_DIR}/${face})
    math(EXPR index "${index} + 1")
  endforeach()
  string(APPEND content "\nnamespace Graphics::FontEngine {\n\n"
                        "std::span<const TEmbeddedFace> EmbeddedFaces()\n{\n"
                        "    static const TEmbeddedFace faces[] = {\n${table}    };\n"
                        "    return faces;\n}\n\n}  // namespace Graphics::FontEngine\n")
  file(CONFIGURE OUTPUT ${target}.cpp CONTENT "${content}" @ONLY)
  add_library(${target} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform/vcl35/Graphics)
  target_link_libraries(${target} PRIVATE vcl35)
endfunction()
