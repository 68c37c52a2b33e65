#pragma once
// Editing one form at a time: new or opened from a form file, components of palette classes put
// on it, their published properties read and written by name through the type information only,
// the form saved as text. The designer is the form's IDesigner, so the components' notifications
// that the form was modified reach it.
//
// A designer holds a pixel budget of Forms::MaxFormPixelBytes for its life (Graphics::TPixelBudget),
// so every picture and window made on its thread while it lives is counted, freed ones given back:
// a command that would pass it raises EPixelBudgetExceeded before the memory is taken. Designers
// therefore end on their thread in the reverse order they were made, as budgets do. A failure that
// the form's controls report to the application (Forms::TApplication::HandleException) while a
// command runs is raised by that command once it has run, the first one only.
#include <memory>
#include <string>

#include <quorventa/Forms.hpp>

#include <quorventa/designer/Palette.hpp>

namespace Designer {

constexpr int DefaultFormWidth = 320;
constexpr int DefaultFormHeight = 120;

class PACKAGE TFormDesigner : public Forms::IDesigner {
public:
    explicit TFormDesigner(const TPalette& palette);
    ~TFormDesigner() override;
    TFormDesigner(const TFormDesigner&) = delete;
    TFormDesigner& operator=(const TFormDesigner&) = delete;

    // Replaces the open form by an empty one named Form1, DefaultFormWidth x DefaultFormHeight.
    void NewForm();
    // Reads the form file into a new form; only when that succeeds does it replace the open one,
    // so a faulty file (EReadError with line and column) leaves the open form as it was. The new
    // form is bounded by the budget of a form's reading (Streaming.hpp), the open one aside.
    void Open(const std::string& fileName);
    // Atomically; the form is no longer dirty. A form that Open would refuse is not written: its
    // text is read back first, and a fault raises EWriteError naming the file and the fault.
    void Save(const std::string& fileName);
    // The form as the offscreen backend shows it, as a PNG or BMP file by the name's extension,
    // .png or .bmp in any case; another name raises EInvalidGraphic and writes nothing.
    void SaveSnapshot(const std::string& fileName);

    // A component of a palette class on the form. Without a name it is named after its class
    // without the T and the first number that is free on the form (LedScroller1, LedScroller2).
    // An unknown class or a taken or invalid name raises EComponentError and adds nothing.
    Classes::TComponent* Add(const std::string& className, const std::string& name = {});

    // "LedScroller1.Font.Name": the form itself or one of its components by name, then a property
    // path, its value in the form text's notation (Forms::GetPropertyText, SetPropertyText).
    std::string GetProperty(const std::string& path) const;
    void SetProperty(const std::string& path, const std::string& value);

    // Null until NewForm or Open.
    Forms::TForm* GetForm() const { return form_.get(); }

    // Counts the notification and marks the form dirty.
    void Modified() override;
    int GetModifiedCount() const { return modifiedCount_; }
    bool GetDirty() const { return dirty_; }

private:
    template <class Work>
    void Run(Work&& work);
    template <class Work>
    void RunBesideOpenForm(Work&& work);
    void Adopt(std::unique_ptr<Forms::TForm> form);
    Forms::TForm& OpenForm() const;
    Classes::TComponent& ComponentNamed(const std::string& name) const;
    bool NameTaken(const std::string& name) const;
    std::string FreeName(Classes::TComponentClass componentClass) const;

    const TPalette& palette_;
    // Before the form, so that the form's pixels are given back to it.
    Graphics::TPixelBudget budget_;
    std::unique_ptr<Forms::TForm> form_;
    int modifiedCount_ = 0;
    bool dirty_ = false;
};

}  // namespace Designer
