/*
 * Runs the message loop and implements the form as a top-level control. Run and ProcessMessages
 * both take messages through HandleMessage, which hands a handler's exception to HandleException
 * so the loop goes on; a display error alone is let through. Closing a form asks the application
 * to terminate, so Application must exist by then: Initialize creates it and Finalize frees it.
 */
#include <quorventa/Forms.hpp>

#include <iostream>

#include <quorventa/UnitCounter.hpp>

namespace Forms {

TApplication* Application = nullptr;

namespace {

// The error must not be null, which HandleException checks first. Rethrowing it is the way to
// reach its message.
void WriteToStandardError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        std::cerr << "Exception: " << exception.what() << '\n';
    } catch (...) {
        std::cerr << "Exception: of unknown type\n";
    }
}

}  // namespace

// ---- TApplication ----

QV_DEFINE_CLASS(TApplication, Classes::TComponent, "Forms", nullptr, nullptr)

TApplication::TApplication(Classes::TComponent* owner) : TComponent(owner) {}
TApplication::~TApplication() = default;

void TApplication::ProcessMessages()
{
    // Stops only when no message is waiting, so messages that handlers post meanwhile run too.
    while (HandleMessage(0)) {
    }
}

// Handlers run inside GetMessage as well, for the events of a backend with a display of its own.
bool TApplication::HandleMessage(Windows::DWORD timeoutMs)
{
    try {
        const std::optional<Windows::TMsg> msg = Windows::GetMessage(timeoutMs);
        if (!msg) return false;
        Windows::DispatchMessage(*msg);
    } catch (const Sysutils::EDisplayError&) {
        throw;
    } catch (...) {
        HandleException(std::current_exception());
    }
    // A message whose handler failed still counts as handled. Returning false would make
    // ProcessMessages stop with messages still pending.
    return true;
}

void TApplication::Run()
{
    while (!terminated_.load()) HandleMessage();
    // Cleared after the loop and not before it, so a Terminate that came before Run is honoured:
    // Run then returns without taking a message.
    terminated_.store(false);
}

void TApplication::Terminate()
{
    // The flag is set before the wake-up, so a loop that was waiting finds it set when it tests
    // again.
    terminated_.store(true);
    Windows::WakeMessageQueue();
}

void TApplication::HandleException(std::exception_ptr error)
{
    if (!error) return;
    if (OnException) {
        try {
            OnException(error);
            return;
        } catch (...) {
            // The handler failed as well: report what it raised instead.
            error = std::current_exception();
        }
    }
    WriteToStandardError(error);
}

// ---- TForm ----

IDesigner::~IDesigner() = default;

QV_DEFINE_CLASS(
    TForm, Controls::TWinControl, "Forms",
    [](Classes::TComponent* owner) -> Classes::TComponent* { return new TForm(owner); }, &TForm::OwnProperties)

TForm::TForm(Classes::TComponent* owner) : TWinControl(owner)
{
    SetColor(Graphics::clBtnFace);
    // In this constructor's body a virtual call reaches TForm's own IsTopLevel, which it would not
    // from a base class constructor.
    HandleNeeded();
}

TForm::~TForm() = default;

void TForm::Dispatch(void* message)
{
    const Messages::TMessage& received = *static_cast<Messages::TMessage*>(message);
    switch (received.Msg) {
    case Messages::WM_CHAR:
        // Without an OnKeyPress handler the character is dropped; it is not passed on to
        // TWinControl.
        if (OnKeyPress) OnKeyPress(static_cast<char>(received.WParam));
        break;
    case Messages::WM_CLOSE:
        Close();
        break;
    default:
        TWinControl::Dispatch(message);
    }
}

void TForm::SetCaption(const AnsiString& caption)
{
    caption_ = caption;
    // The caption is kept even when there is no surface to show it on. The surface takes UTF-8,
    // while caption_ stays in the ANSI code page.
    if (Windows::TWindowSurface* const surface = GetSurface()) surface->SetCaption(System::AnsiToUtf8(caption_));
}

void TForm::Close() { Application->Terminate(); }

void TForm::Snapshot(Graphics::TBitmap& picture)
{
    Update();
    picture.SetSize(GetWidth(), GetHeight());
    PaintTo(*picture.GetCanvas(), 0, 0);
}

const Typinfo::TPropList* TForm::OwnProperties()
{
    static const Typinfo::TPropList list{[] {
        Typinfo::TPropInfo color = ColorProperty();
        // Works on a copy of the inherited row, so other controls keep their default. The value
        // must stay the colour the constructor sets, or the row would misstate what a new form
        // has.
        color.Default = Graphics::clBtnFace;
        return std::vector<Typinfo::TPropInfo>{
            Typinfo::MakeProp<&TForm::caption_, &TForm::SetCaption>("Caption", Typinfo::AnsiStringTypeInfo(),
                                                                    "caption_", "SetCaption"),
            color,
            VisibleProperty(),
        };
    }()};
    return &list;
}

TForm* GetParentForm(const Controls::TControl* control)
{
    // The search starts at the parent, so a form passed in is not its own answer.
    for (Controls::TWinControl* parent = control ? control->GetParent() : nullptr; parent; parent = parent->GetParent())
        if (auto* const form = dynamic_cast<TForm*>(parent)) return form;
    return nullptr;
}

namespace {
System::TUnitCounter counter;
}

void Initialize()
{
    if (counter.Initialize()) Application = new TApplication(nullptr);
}

void Finalize()
{
    if (!counter.Finalize()) return;
    delete Application;
    // Cleared so that no dangling pointer remains and a later Initialize can start afresh.
    Application = nullptr;
}

}  // namespace Forms
