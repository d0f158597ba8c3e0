// Fuzzes the stored definition reader with a small root and components that
// have a property of every value kind, named as in the main form's definition
// so that seeds shaped like it reach the setters. EReadError is the expected
// answer to bad input; anything else escaping, a crash, a leak or a read that
// leaves components behind is a finding. Whatever parses must also write
// and read back to the same tree, and write the same text again.

#include "FuzzCheck.h"

#include "vcl/Definition.h"
#include "vcl/Streaming.h"
#include "vcl/TypInfo.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Each input takes two separate passes: CheckRoundTrip works on the parsed tree alone, then
// ReadComponentText builds components into a fresh TFuzzForm. The form is the root; the item
// classes supply what it can own, and their property tables route stored names to setters. A
// successful read goes to CheckLoaded, an EReadError to CheckRolledBack, and both judge the read
// by ownership, references and loading flags. The classes are registered once, before the first
// read, and stay registered for the later inputs.
enum TFuzzKind { fkPlain, fkOptions, fkInfo };
enum TFuzzStyle { fzBold, fzItalic, fzUnderline };

// Of the values its setters store, only Min, Max and Buddy are examined later. The rest are there
// so that each kind of value is converted and delivered to a real setter.
class TFuzzItem : public TComponent {
  VCL_CLASS(TFuzzItem)
public:
  using TComponent::TComponent;
  static const TClassInfo& StaticClassInfo();

  TFuzzItem* Buddy() const { return buddy_; }

  void SetCaption(const std::string& value) { caption_ = value; }
  void SetChecked(bool value) { checked_ = value; }
  void SetLeft(int value) { bounds_[0] = value; }
  void SetTop(int value) { bounds_[1] = value; }
  void SetWidth(int value) { bounds_[2] = value; }
  void SetHeight(int value) { bounds_[3] = value; }
  void SetMin(int value) { min_ = value; }
  void SetMax(int value) { max_ = value; }
  void SetRatio(long double value) { ratio_ = value; }
  void SetKind(TFuzzKind value) { kind_ = value; }
  void SetFontStyle(TSet<TFuzzStyle> value) { fontStyle_ = value; }
  void SetFontHeight(int value) { fontHeight_ = value; }
  void SetFontName(const std::string& value) { fontName_ = value; }
  void SetData(std::vector<unsigned char> value) { data_ = std::move(value); }
  void SetOnChange(TMethodPtr<void(TObject*, int)> value) { onChange_ = value; }
  TStrings* Lines() const { return lines_.get(); }

  // A reference kept the library's way: cleared when the buddy dies.
  void SetBuddy(TFuzzItem* value) { ReplaceReference(buddy_, value); }

  TNotifyEvent OnClick;

protected:
  // The other half of SetBuddy: when the buddy itself is removed the pointer becomes null, so
  // CheckReferences never follows it to a destroyed item. Removal of other components leaves it
  // alone.
  void Notification(TComponent* component, TOperation operation) override
  {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == buddy_)
      buddy_ = nullptr;
  }

  // Checks across properties wait until all are read, as components do.
  void Loaded() override
  {
    TComponent::Loaded();
    // With Max left at its default of 100, a lone Min of 100 passes and 101 is refused. Testing in
    // SetMin instead would wrongly refuse Min 150 followed by Max 200.
    if (min_ > max_)
      throw EReadError(Name() + ": Min exceeds Max");
  }

private:
  std::string caption_;
  bool checked_ = false;
  // Left, Top, Width and Height, in that order.
  int bounds_[4] = {};
  int min_ = 0;
  int max_ = 100;
  long double ratio_ = 0;
  TFuzzKind kind_ = fkPlain;
  TSet<TFuzzStyle> fontStyle_;
  int fontHeight_ = 0;
  std::string fontName_;
  std::vector<unsigned char> data_;
  TMethodPtr<void(TObject*, int)> onChange_;
  TFuzzItem* buddy_ = nullptr;
  // Made with the item, so Lines() has a list to return before any property is read.
  std::unique_ptr<TStringList> lines_ = std::make_unique<TStringList>();
};

// Dotted names such as "Font.Style" are whole keys of this table; they lead straight to setters of
// the item, with no font or picture object in between.
const TClassInfo& TFuzzItem::StaticClassInfo()
{
  static const TClassInfo info("TFuzzItem", &TComponent::StaticClassInfo(), FactoryOf<TFuzzItem>(),
      {
          {"Caption", Prop::String(&TFuzzItem::SetCaption)},
          {"Checked", Prop::Boolean(&TFuzzItem::SetChecked)},
          {"Left", Prop::Integer(&TFuzzItem::SetLeft)},
          {"Top", Prop::Integer(&TFuzzItem::SetTop)},
          {"Width", Prop::Integer(&TFuzzItem::SetWidth)},
          {"Height", Prop::Integer(&TFuzzItem::SetHeight)},
          {"Min", Prop::Integer(&TFuzzItem::SetMin)},
          {"Max", Prop::Integer(&TFuzzItem::SetMax)},
          {"Ratio", Prop::Setter(&TFuzzItem::SetRatio, ValueAsFloat)},
          {"Kind",
              Prop::Enum(&TFuzzItem::SetKind, {{"fkPlain", fkPlain}, {"fkOptions", fkOptions}, {"fkInfo", fkInfo}})},
          {"Font.Style",
              Prop::Set(&TFuzzItem::SetFontStyle,
                  {{"fzBold", fzBold}, {"fzItalic", fzItalic}, {"fzUnderline", fzUnderline}})},
          {"Font.Height", Prop::Integer(&TFuzzItem::SetFontHeight)},
          {"Font.Name", Prop::String(&TFuzzItem::SetFontName)},
          {"Lines.Strings", Prop::Strings(&TFuzzItem::Lines)},
          {"Picture.Data",
              Prop::Setter(&TFuzzItem::SetData,
                  [](const TValue& value) {
                    // The converter runs before SetData, so a value of another kind ends in
                    // EReadError, the expected answer, and never reaches the setter.
                    if (value.kind != TValue::Kind::Binary)
                      throw EReadError("Binary data expected");
                    return value.bytes;
                  })},
          {"Buddy", Prop::Reference(&TFuzzItem::SetBuddy)},
          {"OnClick", Prop::Event(&TFuzzItem::OnClick)},
          {"OnChange", Prop::Event(&TFuzzItem::SetOnChange)},
      });
  return info;
}

// Enclosed only by other controls or the form, like windowed controls.
class TFuzzControl : public TFuzzItem {
  VCL_CLASS(TFuzzControl)
public:
  using TFuzzItem::TFuzzItem;
  static const TClassInfo& StaticClassInfo()
  {
    static const TClassInfo info("TFuzzControl", &TFuzzItem::StaticClassInfo(), FactoryOf<TFuzzControl>(), {});
    return info;
  }

  bool HasParent() const override { return true; }
  // Defined after TFuzzForm, because its dynamic_cast needs that class to be complete.
  void SetParentComponent(TComponent* parent) override;
};

// Known to the reader only through the form's published field.
class TFuzzPanel : public TFuzzControl {
  VCL_CLASS(TFuzzPanel)
public:
  using TFuzzControl::TFuzzControl;
  static const TClassInfo& StaticClassInfo()
  {
    static const TClassInfo info("TFuzzPanel", &TFuzzControl::StaticClassInfo(), FactoryOf<TFuzzPanel>(), {});
    return info;
  }
};

// Registered, but the reader may not create one.
const TClassInfo& AbstractClassInfo()
{
  // The null factory is what makes this class impossible to create, although its name can be
  // found.
  static const TClassInfo info("TFuzzAbstract", &TFuzzItem::StaticClassInfo(), nullptr, {});
  return info;
}

class TFuzzForm : public TComponent {
  VCL_CLASS(TFuzzForm)
public:
  explicit TFuzzForm(TComponent* owner = nullptr) : TComponent(owner)
  {
    // The field's address is handed over, so the form must stay where it was built while the entry
    // is in use.
    PublishField("Panel1", &Panel1);
    // The two handlers differ in signature: ButtonClick fits OnClick and OnCreate, while
    // ItemChange, with its extra int, fits OnChange.
    PublishMethod<void(TObject*)>("ButtonClick", this, &TFuzzForm::ButtonClick);
    PublishMethod<void(TObject*, int)>("ItemChange", this, &TFuzzForm::ItemChange);
  }
  // Owned components clear the published field, which must still exist.
  ~TFuzzForm() override { DestroyComponents(); }

  static const TClassInfo& StaticClassInfo()
  {
    static const TClassInfo info("TFuzzForm", &TComponent::StaticClassInfo(), FactoryOf<TFuzzForm>(),
        {
            {"Caption", Prop::String(&TFuzzForm::SetCaption)},
            {"Menu", Prop::Reference(&TFuzzForm::SetMenu)},
            {"OnCreate", Prop::Event(&TFuzzForm::OnCreate)},
        });
    return info;
  }

  TFuzzItem* Menu() const { return menu_; }
  void SetCaption(const std::string& value) { caption_ = value; }
  // The old item's registration is dropped before the new one is made, so the form is notified
  // only for the item it currently holds. Null just clears the reference.
  void SetMenu(TFuzzItem* value)
  {
    if (menu_ != nullptr)
      menu_->RemoveFreeNotification(this);
    menu_ = value;
    if (menu_ != nullptr)
      menu_->FreeNotification(this);
  }
  // The handlers are empty because events only need a published method to bind to.
  void ButtonClick(TObject*) {}
  void ItemChange(TObject*, int) {}

  TFuzzPanel* Panel1 = nullptr;
  TNotifyEvent OnCreate;

protected:
  void Notification(TComponent* component, TOperation operation) override
  {
    TComponent::Notification(component, operation);
    // CheckRolledBack depends on this: when a failed read destroys the item that Menu refers to,
    // the pointer must be null before the check looks at it.
    if (operation == opRemove && component == menu_)
      menu_ = nullptr;
  }

private:
  std::string caption_;
  TFuzzItem* menu_ = nullptr;
};

// Only validates the parent and stores nothing. A plain TFuzzItem is refused as a parent, while a
// TFuzzPanel is accepted as a TFuzzControl.
void TFuzzControl::SetParentComponent(TComponent* parent)
{
  if (dynamic_cast<TFuzzControl*>(parent) == nullptr && dynamic_cast<TFuzzForm*>(parent) == nullptr)
    throw EInvalidOperation("A control cannot be placed in " + parent->Name());
}

// TFuzzPanel is deliberately absent from the list, which keeps the lookup through Panel1
// exercised. The result exists only to initialise a static in the entry point.
bool RegisterFuzzClasses()
{
  RegisterClass(TFuzzForm::StaticClassInfo());
  RegisterClass(TFuzzItem::StaticClassInfo());
  RegisterClass(TFuzzControl::StaticClassInfo());
  RegisterClass(AbstractClassInfo());
  return true;
}

bool OwnedBy(const TComponent* component, const TFuzzForm& form)
{
  // The lookup by name must return this very object, so a component that is hidden behind another
  // of the same name fails even when its owner is right.
  return component != nullptr && component->Owner() == &form && form.FindComponent(component->Name()) == component;
}

// Resolved references point at live components of the read.
void CheckReferences(const TComponent& component, const TFuzzForm& root)
{
  if (const auto* item = dynamic_cast<const TFuzzItem*>(&component))
    FuzzCheck(item->Buddy() == nullptr || OwnedBy(item->Buddy(), root), "Buddy is dangling");
  if (const auto* form = dynamic_cast<const TFuzzForm*>(&component))
    FuzzCheck(form->Menu() == nullptr || OwnedBy(form->Menu(), root), "Menu is dangling");
}

void CheckLoaded(const TFuzzForm& form)
{
  FuzzCheck(!form.Loading(), "the form is still loading");
  FuzzCheck(form.Panel1 == nullptr || OwnedBy(form.Panel1, form), "Panel1 is not the form's component");
  // The form is not among its own components, so its references are checked apart from the loop.
  CheckReferences(form, form);
  for (int i = 0; i < form.ComponentCount(); ++i) {
    const TComponent& component = *form.Components(i);
    FuzzCheck(!component.Loading(), "a component is still loading");
    CheckReferences(component, form);
  }
}

// The form keeps its own properties, but nothing the read created.
void CheckRolledBack(const TFuzzForm& form)
{
  FuzzCheck(form.ComponentCount() == 0, "a failed read left components behind");
  FuzzCheck(form.Panel1 == nullptr, "a failed read left Panel1 set");
  // A fresh form owns nothing, so a Menu that is still set could only refer to something the
  // failed read created.
  FuzzCheck(form.Menu() == nullptr, "a failed read left Menu set");
  FuzzCheck(!form.Loading(), "a failed read left the form loading");
}

void CheckRoundTrip(std::string_view input)
{
  Definition::ObjectNode read;
  try {
    read = Definition::Parse(input);
  } catch (const EReadError&) {
    // Text that does not parse has no tree to compare; the component read still gets the same
    // input afterwards.
    return;
  }
  const std::string written = Definition::Write(read);
  // Stands outside the try on purpose: an EReadError here means the writer produced text the
  // parser refuses, and it must escape as a finding.
  const Definition::ObjectNode reread = Definition::Parse(written);
  FuzzCheck(Definition::SameTree(read, reread), "what was written reads back to another tree");
  // Compares two written texts, not the input, whose layout may differ from the writer's.
  FuzzCheck(Definition::Write(reread) == written, "writing what was written gives other text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // A local static is initialised on the first call only, so later inputs do not register the
  // classes again.
  [[maybe_unused]] static const bool registered = RegisterFuzzClasses();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckRoundTrip(input);
  // Declared outside the try so that it outlives a failed read and can be inspected in the
  // handler. A new form for each input keeps one read's components out of the next.
  TFuzzForm form;
  try {
    ReadComponentText(&form, input);
  } catch (const EReadError&) {
    CheckRolledBack(form);
    return 0;
  }
  CheckLoaded(form);
  return 0;
}
