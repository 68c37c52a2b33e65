# The board of a web page: the program, emscripten's webboard.js, .wasm and .worker.js, beside the
# page and its script in quorventa-web/. Each QuorventaBoard.create makes one program of the factory
# createWebboard, with the command line the options give; it ends when the board is destroyed.
set(QV_PAGE_DIR ${CMAKE_BINARY_DIR}/quorventa-web)
qv_web_faces(ledboard_faces DejaVuSans.ttf DejaVuSans-Bold.ttf DejaVuSans-Oblique.ttf)
target_link_libraries(ledboard PRIVATE Quorventa::canvas ledboard_faces)
set_target_properties(ledboard PROPERTIES OUTPUT_NAME webboard RUNTIME_OUTPUT_DIRECTORY ${QV_PAGE_DIR})
target_link_options(ledboard PRIVATE "SHELL:-s MODULARIZE=1" "SHELL:-s EXPORT_NAME=createWebboard"
                    "SHELL:-s ENVIRONMENT=web,worker" "SHELL:-s EXPORTED_RUNTIME_METHODS=['ccall']"
                    "SHELL:--post-js ${CMAKE_CURRENT_SOURCE_DIR}/page/ProgramThreads.js")
set_property(TARGET ledboard APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/page/ProgramThreads.js)
foreach(file index.html quorventa-board.js)
  configure_file(page/${file} ${QV_PAGE_DIR}/${file} COPYONLY)
endforeach()
