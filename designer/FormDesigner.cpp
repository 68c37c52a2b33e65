#include <quorventa/designer/FormDesigner.hpp>

#include <quorventa/Streaming.hpp>

namespace Designer {

namespace {

using Sysutils::EComponentError;

struct TComponentPath {
    std::string Component;
    std::string Property;
};

TComponentPath SplitPath(const std::string& path)
{
    const std::size_t dot = path.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == path.size())
        throw Sysutils::EPropertyError(Sysutils::Quoted(path) + " is not of the form COMPONENT.PROPERTY");
    return {path.substr(0, dot), path.substr(dot + 1)};
}

}  // namespace

// A form file's root is looked up in the class registry like every other class it names.
TFormDesigner::TFormDesigner(const TPalette& palette) : palette_(palette)
{
    Classes::RegisterClass(Forms::TForm::StaticClass());
}

TFormDesigner::~TFormDesigner() = default;

void TFormDesigner::NewForm()
{
    auto form = std::make_unique<Forms::TForm>(nullptr);
    form->SetName("Form1");
    form->SetCaption("Form1");
    form->SetBounds(0, 0, DefaultFormWidth, DefaultFormHeight);
    Adopt(std::move(form));
}

void TFormDesigner::Open(const std::string& fileName)
{
    // The reader made the root through the class reference of TForm or of a class derived from it.
    Adopt(std::unique_ptr<Forms::TForm>(
        static_cast<Forms::TForm*>(Forms::LoadComponentFromFile(fileName, Forms::TForm::StaticClass(), nullptr))));
}

void TFormDesigner::Adopt(std::unique_ptr<Forms::TForm> form)
{
    form->SetDesigner(this);
    form->SetDesigning(true);
    form_ = std::move(form);
    dirty_ = false;
}

void TFormDesigner::Save(const std::string& fileName)
{
    Forms::SaveComponentToFile(fileName, OpenForm());
    dirty_ = false;
}

void TFormDesigner::SaveSnapshot(const std::string& fileName)
{
    if (!Sysutils::EndsWithText(fileName, ".png") && !Sysutils::EndsWithText(fileName, ".bmp"))
        throw Sysutils::EInvalidGraphic("A snapshot is written as PNG or BMP, so " + Sysutils::Quoted(fileName) +
                                        " needs the extension .png or .bmp");
    Graphics::TBitmap picture;
    OpenForm().Snapshot(picture);
    picture.SaveToFile(fileName);
}

Classes::TComponent* TFormDesigner::Add(const std::string& className, const std::string& name)
{
    Forms::TForm& form = OpenForm();
    const Classes::TComponentClass componentClass = palette_.FindClass(className);
    if (!componentClass) throw EComponentError("Class " + className + " is not on the palette");
    const std::string componentName = name.empty() ? FreeName(componentClass) : name;
    if (NameTaken(componentName))
        throw EComponentError("A component named " + componentName + " is already on " + form.GetName().str());
    std::unique_ptr<Classes::TComponent> component(componentClass->Create(&form));
    component->SetName(componentName);
    component->SetDesigning(true);
    if (auto* control = dynamic_cast<Controls::TControl*>(component.get())) control->SetParent(&form);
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
    Forms::SetPropertyText(ComponentNamed(parts.Component), parts.Property, value);
    Modified();
}

void TFormDesigner::Modified()
{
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
    if (Sysutils::SameText(form.GetName(), name)) return form;
    if (Classes::TComponent* component = form.FindComponent(name)) return *component;
    throw EComponentError(form.GetName().str() + " has no component named " + name);
}

bool TFormDesigner::NameTaken(const std::string& name) const
{
    const Forms::TForm& form = OpenForm();
    return Sysutils::SameText(form.GetName(), name) || form.FindComponent(name);
}

std::string TFormDesigner::FreeName(Classes::TComponentClass componentClass) const
{
    std::string base = componentClass->ClassName;
    if (base.size() > 1 && base[0] == 'T') base.erase(0, 1);
    for (int number = 1;; ++number)
        if (const std::string name = base + std::to_string(number); !NameTaken(name)) return name;
}

}  // namespace Designer
