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
# code is placed at run time: nothing is built position-independent. Loops over pixels are
# vectorized with WebAssembly's SIMD, which every browser with threads has.
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)
add_compile_options(-pthread -fexceptions -msimd128)
add_link_options(-pthread -fexceptions -Wno-pthreads-mem-growth "SHELL:-s PROXY_TO_PTHREAD=1" "SHELL:-s EXIT_RUNTIME=1" "SHELL:-s ALLOW_MEMORY_GROWTH=1"
                 "SHELL:-s INITIAL_MEMORY=64MB")

# qv_web_faces(TARGET [CHARACTERS ranges] face...): an object library that embeds the faces (file
# names in /usr/share/fonts/truetype/dejavu) in the program that links it, for the web font engine to
# offer; the first face is the default one. A page has no font files to find. With CHARACTERS (code
# point ranges as pyftsubset takes them), each face is cut to those characters first, its outlines
# and hinting kept as they are, so that what it still draws is drawn as from the whole face.
set(QV_FACE_DIR /usr/share/fonts/truetype/dejavu)
function(qv_web_faces target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "CHARACTERS" "")
  set(content "// Made by cmake/Web.cmake: the faces this program offers, in its data.\n")
  string(APPEND content "#include \"EmbeddedFacesWebInternal.hpp\"\n\n")
  set(index 0)
  set(table "")
  set(cut "")
  foreach(face ${ARG_UNPARSED_ARGUMENTS})
    set(file ${QV_FACE_DIR}/${face})
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "The web build's face ${file} is missing: scripts/install-deps web installs it")
    endif()
    if(ARG_CHARACTERS)
      set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}/${face})
      qv_cut_face(${QV_FACE_DIR}/${face} ${file} ${ARG_CHARACTERS})
      list(APPEND cut ${file})
    endif()
    string(APPEND content "__asm__(\".section .rodata.qv_face_${index},\\\"\\\",@\\n\"\n"
                          "        \"qv_face_${index}_start:\\n\"\n"
                          "        \".incbin \\\"${file}\\\"\\n\"\n"
                          "        \"qv_face_${index}_end:\\n\");\n"
                          "extern \"C\" const unsigned char qv_face_${index}_start[], qv_face_${index}_end[];\n")
    string(APPEND table "    {\"${face}\", {qv_face_${index}_start, qv_face_${index}_end}},\n")
    set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp APPEND PROPERTY OBJECT_DEPENDS ${file})
    math(EXPR index "${index} + 1")
  endforeach()
  string(APPEND content "\nnamespace Graphics::FontEngine {\n\n"
                        "std::span<const TEmbeddedFace> EmbeddedFaces()\n{\n"
                        "    static const TEmbeddedFace faces[] = {\n${table}    };\n"
                        "    return faces;\n}\n\n}  // namespace Graphics::FontEngine\n")
  file(CONFIGURE OUTPUT ${target}.cpp CONTENT "${content}" @ONLY)
  add_library(${target} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp ${cut})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform/vcl35/Graphics)
  target_link_libraries(${target} PRIVATE vcl35)
endfunction()

# qv_cut_face(FROM TO ranges): the face FROM with only the characters of ranges, as TO, at build
# time.
function(qv_cut_face from to ranges)
  find_program(QV_PYFTSUBSET pyftsubset REQUIRED)
  get_filename_component(folder ${to} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  add_custom_command(OUTPUT ${to}
                     COMMAND ${QV_PYFTSUBSET} ${from} --unicodes=${ranges} --layout-features=* --name-IDs=*
                             --name-legacy --name-languages=* --notdef-outline --output-file=${to}
                     DEPENDS ${from} VERBATIM COMMENT "Cutting ${from} to the page's characters")
endfunction()
