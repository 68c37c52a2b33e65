#pragma once
// Shows forms as <canvas> elements of a web page. Each form's picture is its own pixels with its
// visible child windows composed over them; the page's thread puts it on the form's canvas with
// putImageData on its next animation frame, and only when it changed and the UI thread has painted
// all there was to paint. Key presses on the canvas
// reach the form as WM_CHAR; a new size of the canvas's box, as the page lays it out, reaches it as
// WM_WINDOWPOSCHANGED and so WM_SIZE.
//
// The page gives the program the canvases for its forms in Module.canvases, taken in the order the
// forms are made; a form past them gets a canvas of its own at the end of the page's body, gone with
// the form. A canvas takes the size of its form's picture, one canvas pixel to a picture pixel.
//
// Threads: the UI thread is a worker's (the program's main runs on one), which waits on the queue
// as on the other targets; the page's thread draws and takes input, and hands what it sees to the
// UI thread through the queue.
#include <memory>

#include <quorventa/Windows.hpp>

namespace Canvas {

// Install the result with Windows::SetWindowBackend.
PACKAGE std::unique_ptr<Windows::TWindowBackend> CreateBackend();

}  // namespace Canvas
