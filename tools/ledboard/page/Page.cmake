# The board of a web page: the program, emscripten's webboard.js, .wasm and .worker.js, beside the
# page and its script in quorventa-web/. Each QuorventaBoard.create makes one program of the factory
# createWebboard, with the command line the options give; it ends when the board is destroyed.
set(QV_PAGE_DIR ${CMAKE_BINARY_DIR}/quorventa-web)
# DejaVu Sans in its four styles, as fontconfig offers them on Linux, cut for the page's size to
# the scripts of Europe and the symbols a sign may show: Latin, IPA and accents, Greek, Cyrillic,
# punctuation, currency, letterlike and number forms, arrows, mathematical and technical signs,
# enclosed numbers, box drawing, blocks, shapes, symbols and ligatures. Another character is drawn
# as the face's missing-glyph box.
set(QV_PAGE_CHARACTERS
    "U+0000-036F,U+0370-03FF,U+0400-052F,U+1E00-1EFF,U+2000-209F,U+20A0-20CF,U+2100-218F,U+2190-23FF,U+2460-24FF,U+2500-26FF,U+FB00-FB06,U+FFFD")
qv_web_faces(ledboard_faces CHARACTERS ${QV_PAGE_CHARACTERS} DejaVuSans.ttf DejaVuSans-Bold.ttf DejaVuSans-Oblique.ttf
             DejaVuSans-BoldOblique.ttf)
target_link_libraries(ledboard PRIVATE Quorventa::canvas ledboard_faces)
set_target_properties(ledboard PROPERTIES OUTPUT_NAME webboard RUNTIME_OUTPUT_DIRECTORY ${QV_PAGE_DIR})
target_link_options(ledboard PRIVATE "SHELL:-s MODULARIZE=1" "SHELL:-s EXPORT_NAME=createWebboard"
                    "SHELL:-s ENVIRONMENT=web,worker" "SHELL:-s EXPORTED_RUNTIME_METHODS=['ccall']"
                    "SHELL:--post-js ${CMAKE_CURRENT_SOURCE_DIR}/page/ProgramThreads.js")
set_property(TARGET ledboard APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/page/ProgramThreads.js)
foreach(file index.html quorventa-board.js)
  configure_file(page/${file} ${QV_PAGE_DIR}/${file} COPYONLY)
endforeach()
