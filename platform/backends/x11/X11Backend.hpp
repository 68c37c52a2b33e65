#pragma once
// Shows forms as top-level windows on an X display. Each form's window is its own pixels with its
// visible child windows composed over them, as the layer's window tree places them; the desktop's
// resizes reach the form as WM_WINDOWPOSCHANGED, its expose events become paints, typed
// characters WM_CHAR and the close button WM_CLOSE. The display's events are taken by the UI
// thread's message loop, which is the only thread that makes Xlib calls. When the display goes away
// (its server ends), the loop ends with EDisplayError saying so, and the windows can still be freed.
#include <memory>
#include <string>

#include <quorventa/Windows.hpp>

namespace X11 {

// How a window's pictures reach the server: through memory shared with it where the server offers
// that (MIT-SHM, which a server on this machine does), else through the connection; or always
// through the connection.
enum class TImageTransfer { SharedMemoryWhereOffered, Connection };

// Opens the display (empty: the one $DISPLAY names). A display that cannot be opened, or whose
// default visual has no 8-bit red, green and blue channels in 32-bit pixels, raises EDisplayError
// naming it. Install the result with Windows::SetWindowBackend.
PACKAGE std::unique_ptr<Windows::TWindowBackend> CreateBackend(
    const std::string& displayName = "", TImageTransfer transfer = TImageTransfer::SharedMemoryWhereOffered);

}  // namespace X11
