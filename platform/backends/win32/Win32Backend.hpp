#pragma once
// Shows forms as top-level windows of the desktop system: each form's window has a caption and a
// client area the form's size, painted from a picture of the form with its visible child windows
// composed over it, as the layer's window tree places them. The desktop's resizes reach the form
// as WM_WINDOWPOSCHANGED, typed characters as WM_CHAR and the close button as WM_CLOSE. The
// system's messages are taken by the UI thread's message loop, the only thread that calls the
// system's window functions.
#include <memory>

#include <quorventa/Windows.hpp>

namespace Win32 {

// A desktop that makes no windows (wine without a display) raises EDisplayError saying so. Install
// the result with Windows::SetWindowBackend, on the UI thread.
PACKAGE std::unique_ptr<Windows::TWindowBackend> CreateBackend();

}  // namespace Win32
