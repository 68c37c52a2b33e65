/*
 * Keeps one form open for editing and carries out the designer's commands on it: starting,
 * opening, saving, picturing, adding components, and reading or setting properties by path.
 * Commands that build, change or write something run their work through Run, which turns a failure
 * merely reported to the application into an exception for the caller. Work that makes a second
 * form beside the open one also gets extra pixel budget for that time. A new form replaces the
 * open one only through Adopt, and edits are noted through Modified.
 */
#include <quorventa/designer/FormDesigner.hpp>

#include <sstream>
#include <utility>

#include <quorventa/Streaming.hpp>

namespace Designer {

namespace {

using Sysutils::EComponentError;

struct TComponentPath {
    std::string Component;
    std::string Property;
};

// Splits at the first dot, so "Button1.Font.Size" gives the component "Button1" and the property
// "Font.Size". A path with no dot, or with nothing on either side of it, is refused.
TComponentPath SplitPath(const std::string& path)
{
    const std::size_t dot = path.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == path.size())
        throw Sysutils::EPropertyError(Sysutils::Quoted(path) + " is not of the form COMPONENT.PROPERTY");
    return {path.substr(0, dot), path.substr(dot + 1)};
}

// Takes what the application is told of failures while it lives, so that they can be raised.
class TReportedFailures {
public:
    TReportedFailures()
    {
        // The handler holds this object's address, so the object can be neither copied nor
        // outlived by the handler: the destructor puts the earlier one back.
        if (Forms::Application)
            previous_ = std::exchange(Forms::Application->OnException, [this](std::exception_ptr error) {
                // Later failures are dropped, since they often follow from the first.
                if (!first_) first_ = std::move(error);
            });
    }
    ~TReportedFailures()
    {
        if (Forms::Application) Forms::Application->OnException = std::move(previous_);
    }
    TReportedFailures(const TReportedFailures&) = delete;
    TReportedFailures& operator=(const TReportedFailures&) = delete;

    // Kept apart from the destructor, which must not throw.
    void RaiseFirst() const
    {
        if (first_) std::rethrow_exception(first_);
    }

private:
    std::function<void(std::exception_ptr)> previous_;
    std::exception_ptr first_;
};

// Room in the budget for a second form as large as the open one while it lives: a form being
// read is bounded by the reading's own budget, and the open form goes once the new one is made.
class TRoomBesideOpenForm {
public:
    explicit TRoomBesideOpenForm(Graphics::TPixelBudget& budget) : budget_(budget), total_(budget.GetTotal())
    {
        // With a total of 100 and 30 taken, the total becomes 130, so a newcomer still has the
        // full 100 beside the open form.
        budget_.SetTotal(total_ + budget_.GetTaken());
    }
    ~TRoomBesideOpenForm() { budget_.SetTotal(total_); }
    TRoomBesideOpenForm(const TRoomBesideOpenForm&) = delete;
    TRoomBesideOpenForm& operator=(const TRoomBesideOpenForm&) = delete;

private:
    Graphics::TPixelBudget& budget_;
    std::uint64_t total_;
};

}  // namespace

template <class Work>
void TFormDesigner::Run(Work&& work)
{
    const TReportedFailures reported;
    work();
    // Reached only if the work itself did not throw; an exception of its own passes straight to
    // the caller.
    reported.RaiseFirst();
}

template <class Work>
void TFormDesigner::RunBesideOpenForm(Work&& work)
{
    const TRoomBesideOpenForm room(budget_);
    Run(std::forward<Work>(work));
}

// A form file's root is looked up in the class registry like every other class it names.
TFormDesigner::TFormDesigner(const TPalette& palette) : palette_(palette), budget_(Forms::MaxFormPixelBytes)
{
    Classes::RegisterClass(Forms::TForm::StaticClass());
}

TFormDesigner::~TFormDesigner() = default;

void TFormDesigner::NewForm()
{
    RunBesideOpenForm([&] {
        auto form = std::make_unique<Forms::TForm>(nullptr);
        form->SetName("Form1");
        form->SetCaption("Form1");
        form->SetBounds(0, 0, DefaultFormWidth, DefaultFormHeight);
        Adopt(std::move(form));
    });
}

void TFormDesigner::Open(const std::string& fileName)
{
    // The reader made the root through the class reference of TForm or of a class derived from it.
    RunBesideOpenForm([&] {
        Adopt(std::unique_ptr<Forms::TForm>(
            static_cast<Forms::TForm*>(Forms::LoadComponentFromFile(fileName, Forms::TForm::StaticClass(), nullptr))));
    });
}

void TFormDesigner::Adopt(std::unique_ptr<Forms::TForm> form)
{
    form->SetDesigner(this);
    form->SetDesigning(true);
    // The previously open form is destroyed here, so a failure in making or reading the new one
    // leaves it open and unchanged.
    form_ = std::move(form);
    dirty_ = false;
}

// The text is read back into a throwaway form before the file is touched, so a form that could not
// be reopened leaves an existing file as it was. The form counts as unchanged only once the write
// has succeeded.
void TFormDesigner::Save(const std::string& fileName)
{
    const Forms::TForm& form = OpenForm();
    std::ostringstream text;
    Forms::WriteComponentText(text, form);
    try {
        RunBesideOpenForm([&] {
            const std::unique_ptr<Classes::TComponent> reopened(
                Forms::ReadComponentText(text.str(), Forms::TForm::StaticClass(), nullptr));
        });
    } catch (const Sysutils::Exception& fault) {
        throw Sysutils::EWriteError(Sysutils::Quoted(fileName) + " is not written, as " + form.GetName().str() +
                                    " could not be opened from it: " + fault.Message());
    }
    Run([&] { Forms::SaveComponentToFile(fileName, form); });
    dirty_ = false;
}

void TFormDesigner::SaveSnapshot(const std::string& fileName)
{
    if (!Sysutils::EndsWithText(fileName, ".png") && !Sysutils::EndsWithText(fileName, ".bmp"))
        throw Sysutils::EInvalidGraphic("A snapshot is written as PNG or BMP, so " + Sysutils::Quoted(fileName) +
                                        " needs the extension .png or .bmp");
    Run([&] {
        Graphics::TBitmap picture;
        OpenForm().Snapshot(picture);
        picture.SaveToFile(fileName);
    });
}

Classes::TComponent* TFormDesigner::Add(const std::string& className, const std::string& name)
{
    Forms::TForm& form = OpenForm();
    const Classes::TComponentClass componentClass = palette_.FindClass(className);
    if (!componentClass) throw EComponentError("Class " + className + " is not on the palette");
    const std::string componentName = name.empty() ? FreeName(componentClass) : name;
    if (NameTaken(componentName))
        throw EComponentError("A component named " + componentName + " is already on " + form.GetName().str());
    // Held outside the work so that a thrown or reported failure destroys the half-made component.
    // It is released at the end, when the form passed to Create owns it.
    std::unique_ptr<Classes::TComponent> component;
    Run([&] {
        component.reset(componentClass->Create(&form));
        component->SetName(componentName);
        component->SetDesigning(true);
        if (auto* control = dynamic_cast<Controls::TControl*>(component.get())) control->SetParent(&form);
    });
    Modified();
    return component.release();
}

std::string TFormDesigner::GetProperty(const std::string& path) const
{
    const TComponentPath parts = SplitPath(path);
    return Forms::GetPropertyText(ComponentNamed(parts.Component), parts.Property);
}

void TFormDesigner::SetProperty(const std::string& path, const std::string& value)
{
    const TComponentPath parts = SplitPath(path);
    Classes::TComponent& component = ComponentNamed(parts.Component);
    Run([&] {
        Forms::SetPropertyText(component, parts.Property, value);
        // Not reached when setting the value throws, but a failure only reported is raised after
        // the change has been noted.
        Modified();
    });
}

void TFormDesigner::Modified()
{
    // Adopt and Save clear the dirty flag but leave this count running.
    ++modifiedCount_;
    dirty_ = true;
}

Forms::TForm& TFormDesigner::OpenForm() const
{
    if (!form_) throw Sysutils::EInvalidOperation("No form is open: start one with new-form or open a form file");
    return *form_;
}

Classes::TComponent& TFormDesigner::ComponentNamed(const std::string& name) const
{
    Forms::TForm& form = OpenForm();
    // The form's own name is tried first, so "Form1.Caption" reaches the form itself.
    if (Sysutils::SameText(form.GetName(), name)) return form;
    if (Classes::TComponent* component = form.FindComponent(name)) return *component;
    throw EComponentError(form.GetName().str() + " has no component named " + name);
}

bool TFormDesigner::NameTaken(const std::string& name) const
{
    const Forms::TForm& form = OpenForm();
    return Sysutils::SameText(form.GetName(), name) || form.FindComponent(name);
}

// Drops a leading T and takes the lowest free number: for TButton with Button1 and Button3
// present, the result is Button2.
std::string TFormDesigner::FreeName(Classes::TComponentClass componentClass) const
{
    std::string base = componentClass->ClassName;
    if (base.size() > 1 && base[0] == 'T') base.erase(0, 1);
    for (int number = 1;; ++number)
        if (const std::string name = base + std::to_string(number); !NameTaken(name)) return name;
}

}  // namespace Designer
