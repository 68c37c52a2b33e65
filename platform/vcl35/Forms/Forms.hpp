#pragma once
// The application object that runs the UI thread's message loop, and forms: top-level windows
// with a caption and, at design time, a designer.
//
// Ownership: a form frees the components it owns (those made with the form as owner), the last
// made first, whether or not they lie on it; its controls that another owner holds are only
// detached. The form does not own its designer.
//
// Threads: everything here runs on the UI thread, except TApplication::Terminate and
// GetTerminated.
#include <atomic>
#include <exception>
#include <functional>

#include <quorventa/Controls.hpp>

namespace Forms {

using System::AnsiString;

class PACKAGE TApplication : public Classes::TComponent {
    QV_DECLARE_CLASS();

public:
    explicit TApplication(Classes::TComponent* owner);
    ~TApplication() override;

    // Runs every message pending now, paints included, and returns.
    void ProcessMessages();
    // Waits at most timeoutMs for one message and runs it; false when none came. A desktop that
    // fails while its messages are taken (EDisplayError: its display went away) ends the loop:
    // that error escapes, here and from ProcessMessages and Run.
    bool HandleMessage(Windows::DWORD timeoutMs = Windows::INFINITE);
    // Runs messages until Terminate, then clears the request so that the loop can run again.
    void Run();
    // Thread-safe: asks Run to return once the message in hand is done.
    void Terminate();
    bool GetTerminated() const { return terminated_.load(); }

    // An exception that escapes a message handler lands here and never ends the loop. Without an
    // OnException handler the message is written to standard error.
    void HandleException(std::exception_ptr error);
    std::function<void(std::exception_ptr)> OnException;

private:
    std::atomic<bool> terminated_{false};
};

// Created by the unit's Initialize on the UI thread and freed by its Finalize; no owner.
PACKAGE extern TApplication* Application;

// What a form designer offers the components on its form.
class PACKAGE IDesigner {
public:
    virtual ~IDesigner();
    virtual void Modified() = 0;
};

// A new form has its window at once, an empty caption, Color clBtnFace and no designer.
class PACKAGE TForm : public Controls::TWinControl {
    QV_DECLARE_CLASS();

public:
    explicit TForm(Classes::TComponent* owner);
    ~TForm() override;
    // WM_CHAR goes to OnKeyPress; WM_CLOSE, the desktop's close button, to Close.
    void Dispatch(void* message) override;

    const AnsiString& GetCaption() const { return caption_; }
    // Also the title of the form's window, where the backend shows one.
    void SetCaption(const AnsiString& caption);
    // Each application here has one form on the desktop, so closing it ends the application.
    void Close();
    // A character typed while the form has the keyboard, in the 8-bit code page.
    std::function<void(char key)> OnKeyPress;
    // Empty at run time; the designer sets it on the forms it edits, which must not outlive it.
    IDesigner* GetDesigner() const { return designer_; }
    void SetDesigner(IDesigner* designer) { designer_ = designer; }
    // The form and its visible children as one picture of the form's size, after their pending
    // paints have run.
    void Snapshot(Graphics::TBitmap& picture);

    static const Typinfo::TPropList* OwnProperties();

protected:
    bool IsTopLevel() const override { return true; }

private:
    AnsiString caption_;
    IDesigner* designer_ = nullptr;
};

// The nearest form among the control's parents; null when there is none.
PACKAGE TForm* GetParentForm(const Controls::TControl* control);

void PACKAGE Initialize();
void PACKAGE Finalize();

}  // namespace Forms
