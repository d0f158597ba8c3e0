#include "vcl/StdCtrls.h"

#include "vcl/Forms.h"
#include "vcl/TypInfo.h"
#include "vcl/qt/Native.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>

#include <utility>

namespace {

const TEnumNames<TScrollStyle> ScrollStyleNames = {
    {"ssNone", ssNone}, {"ssHorizontal", ssHorizontal}, {"ssVertical", ssVertical}, {"ssBoth", ssBoth},
};
const TEnumNames<TAlignment> AlignmentNames = {
    {"taLeftJustify", taLeftJustify}, {"taRightJustify", taRightJustify}, {"taCenter", taCenter},
};

// Sets a flag for the lifetime of the scope.
class TFlagScope {
public:
  explicit TFlagScope(bool& flag) : flag_(flag), old_(std::exchange(flag, true)) {}
  ~TFlagScope() { flag_ = old_; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

private:
  bool& flag_;
  bool old_;
};

bool CanPress(const TButton& button)
{
  for (const TControl* control = &button; control != nullptr; control = control->Parent())
    if (!control->Visible() || !control->Enabled())
      return false;
  return true;
}

// The first pressable button under `parent`, depth first in child order,
// that `wanted` accepts.
template <typename Predicate>
TButton* FindButton(const TWinControl& parent, const Predicate& wanted)
{
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* control = parent.Controls(i);
    if (auto* button = dynamic_cast<TButton*>(control); button != nullptr && wanted(*button) && CanPress(*button))
      return button;
    if (auto* windowed = dynamic_cast<TWinControl*>(control))
      if (TButton* found = FindButton(*windowed, wanted))
        return found;
  }
  return nullptr;
}

TCustomForm* FormOfWindow(const QObject* window)
{
  if (Screen == nullptr)
    return nullptr;
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (TCustomForm* form = Screen->Forms(i); form->HandleAllocated() && form->Native()->Window() == window)
      return form;
  return nullptr;
}

// Enter goes to a focused button first, as the library makes the focused
// button the default one.
TButton* ReturnButton(const TCustomForm& form, const QWidget* focus)
{
  if (TButton* focused = FindButton(form, [focus](const TButton& button) {
        return button.HandleAllocated() && button.Native()->Window() == focus;
      }))
    return focused;
  return FindButton(form, [](const TButton& button) { return button.Default(); });
}

// A key press that no focused widget accepted travels up to its top-level
// window; Enter and Esc arriving there press the form's buttons.
class TDialogKeys : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
      return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    auto* window = static_cast<QWidget*>(watched);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !window->isWindow())
      return false;
    TButton* button = nullptr;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (const TCustomForm* form = FormOfWindow(window))
        button = ReturnButton(*form, window->focusWidget());
    } else if (key->key() == Qt::Key_Escape) {
      if (const TCustomForm* form = FormOfWindow(window))
        button = FindButton(*form, [](const TButton& candidate) { return candidate.Cancel(); });
    }
    if (button == nullptr)
      return false;
    Guarded(button, [button] { button->Click(); });
    return true;
  }
};

void InstallDialogKeys()
{
  static QPointer<TDialogKeys> filter;
  if (!filter.isNull())
    return;
  filter = new TDialogKeys(qApp);
  qApp->installEventFilter(filter);
}

QPushButton* PushButtonOf(const TButton& button) { return static_cast<QPushButton*>(button.Native()->Window()); }

}

TButton::TButton(TComponent* owner) : TWinControl(owner)
{
  SetControlStyle({csSetCaption, csDoubleClicks});
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
}

const TClassInfo& TButton::StaticClassInfo()
{
  static const TClassInfo info("TButton", &TWinControl::StaticClassInfo(), FactoryOf<TButton>(), {
      {"Default", Prop::Boolean(&TButton::SetDefault)},
      {"Cancel", Prop::Boolean(&TButton::SetCancel)},
  });
  return info;
}

void TButton::SetDefault(bool value)
{
  default_ = value;
  if (HandleAllocated())
    PushButtonOf(*this)->setDefault(value);
}

// The native button reports clicks from the mouse and the space bar; the
// layer's own click tracking stays off (no csClickEvents) so that each
// click runs once.
TNativeWindow* TButton::CreateNative()
{
  auto* button = new QPushButton;
  QObject::connect(button, &QPushButton::clicked, button, [this] { Guarded(this, [this] { Click(); }); });
  return new TNativeWindow(this, button);
}

void TButton::InitializeNative()
{
  TWinControl::InitializeNative();
  QPushButton* button = PushButtonOf(*this);
  button->setText(ToQString(Caption()));
  button->setFont(ToQFont(*Font()));
  button->setDefault(default_);
  InstallDialogKeys();
}

void TButton::TextChanged()
{
  if (HandleAllocated())
    PushButtonOf(*this)->setText(ToQString(Caption()));
}

void TButton::FontChanged()
{
  if (HandleAllocated())
    PushButtonOf(*this)->setFont(ToQFont(*Font()));
}

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomMemo(owner, std::make_unique<TStringList>())
{
  static_cast<TStringList&>(*lines_).OnChange = TNotifyEvent(this, &TCustomMemo::LinesNotify);
}

TCustomMemo::TCustomMemo(TComponent* owner, std::unique_ptr<TStrings> lines)
    : TWinControl(owner), lines_(std::move(lines))
{
  SetBounds(0, 0, 185, 89);
  SetTabStop(true);
}

// The editor must not report changes of a memo that is partly destroyed.
TCustomMemo::~TCustomMemo() { DestroyNative(); }

const TClassInfo& TCustomMemo::StaticClassInfo()
{
  static const TClassInfo info("TCustomMemo", &TWinControl::StaticClassInfo(), nullptr, {
      {"Lines.Strings", Prop::Strings(&TCustomMemo::Lines)},
      {"ReadOnly", Prop::Boolean(&TCustomMemo::SetReadOnly)},
      {"ScrollBars", Prop::Enum(&TCustomMemo::SetScrollBars, ScrollStyleNames)},
      {"WordWrap", Prop::Boolean(&TCustomMemo::SetWordWrap)},
  });
  return info;
}

const TClassInfo& TMemo::StaticClassInfo()
{
  static const TClassInfo info("TMemo", &TCustomMemo::StaticClassInfo(), FactoryOf<TMemo>(), {});
  return info;
}

void TCustomMemo::SetReadOnly(bool value)
{
  read_only_ = value;
  ShowOptions();
}

void TCustomMemo::SetScrollBars(TScrollStyle value)
{
  scroll_bars_ = value;
  ShowOptions();
}

void TCustomMemo::SetWordWrap(bool value)
{
  word_wrap_ = value;
  ShowOptions();
}

void TCustomMemo::LinesNotify(TObject*) { LinesChanged(); }

void TCustomMemo::LinesChanged()
{
  std::string text = lines_->Text();
  if (text.ends_with("\r\n"))
    text.resize(text.size() - 2);
  {
    TFlagScope fromLines(text_from_lines_);
    SetText(text);
  }
  if (!taking_native_lines_)
    UpdateNativeLines();
}

// Text set from outside becomes the lines, which then give the text its
// canonical form (CR LF between lines, none at the end).
void TCustomMemo::TextChanged()
{
  if (!text_from_lines_)
    lines_->SetText(std::string(Text()));
}

void TCustomMemo::NativeTextChanged()
{
  if (showing_lines_)
    return;
  Guarded(this, [this] {
    TFlagScope taking(taking_native_lines_);
    TakeNativeLines();
  });
}

TNativeWindow* TCustomMemo::CreateNative()
{
  auto* editor = new QPlainTextEdit;
  QObject::connect(editor, &QPlainTextEdit::textChanged, editor, [this] { NativeTextChanged(); });
  return new TNativeWindow(this, editor);
}

void TCustomMemo::InitializeNative()
{
  TWinControl::InitializeNative();
  ShowOptions();
  ShowAppearance();
  UpdateNativeLines();
}

void TCustomMemo::ShowLines()
{
  QStringList lines;
  for (int i = 0; i < lines_->Count(); ++i)
    lines.append(ToQString(lines_->Get(i)));
  static_cast<QPlainTextEdit*>(Native()->Window())->setPlainText(lines.join(u'\n'));
}

void TCustomMemo::TakeNativeLines()
{
  lines_->SetText(FromQString(static_cast<QPlainTextEdit*>(Native()->Window())->toPlainText()));
}

void TCustomMemo::UpdateNativeLines()
{
  if (!HandleAllocated())
    return;
  TFlagScope showing(showing_lines_);
  ShowLines();
}

void TCustomMemo::FontChanged() { ShowAppearance(); }

void TCustomMemo::ColorChanged() { ShowAppearance(); }

namespace {

// Both Qt editors take the same settings through unrelated classes.
template <typename Editor>
void ApplyEditorOptions(Editor* editor, bool readOnly, bool wordWrap)
{
  editor->setReadOnly(readOnly);
  // Read-only text stays selectable from the keyboard, as the library's is.
  editor->setTextInteractionFlags(readOnly ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                           : Qt::TextEditorInteraction);
  editor->setLineWrapMode(wordWrap ? Editor::WidgetWidth : Editor::NoWrap);
  editor->setTabChangesFocus(true);
}

Qt::ScrollBarPolicy ScrollBarPolicy(bool shown) { return shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff; }

}

void TCustomMemo::ShowOptions()
{
  if (!HandleAllocated())
    return;
  auto* area = static_cast<QAbstractScrollArea*>(Native()->Window());
  area->setHorizontalScrollBarPolicy(ScrollBarPolicy(scroll_bars_ == ssHorizontal || scroll_bars_ == ssBoth));
  area->setVerticalScrollBarPolicy(ScrollBarPolicy(scroll_bars_ == ssVertical || scroll_bars_ == ssBoth));
  if (auto* plain = qobject_cast<QPlainTextEdit*>(area))
    ApplyEditorOptions(plain, read_only_, word_wrap_);
  else if (auto* rich = qobject_cast<QTextEdit*>(area))
    ApplyEditorOptions(rich, read_only_, word_wrap_);
}

void TCustomMemo::ShowAppearance()
{
  if (!HandleAllocated())
    return;
  QWidget* editor = Native()->Window();
  editor->setFont(ToQFont(*Font()));
  QPalette palette = editor->palette();
  palette.setColor(QPalette::Base, ToQColor(Color()));
  palette.setColor(QPalette::Text, ToQColor(Font()->Color()));
  editor->setPalette(palette);
}

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner)
{
  SetBounds(0, 0, 65, 17);
  SetAutoSize(true);
}

const TClassInfo& TLabel::StaticClassInfo()
{
  static const TClassInfo info("TLabel", &TGraphicControl::StaticClassInfo(), FactoryOf<TLabel>(), {
      {"Alignment", Prop::Enum(&TLabel::SetAlignment, AlignmentNames)},
      {"Transparent", Prop::Boolean(&TLabel::SetTransparent)},
      {"ParentColor", Prop::Boolean(&TLabel::SetParentColor)},
  });
  return info;
}

void TLabel::SetAlignment(TAlignment value)
{
  if (value != alignment_) {
    alignment_ = value;
    Invalidate();
  }
}

void TLabel::SetTransparent(bool value)
{
  if (value != transparent_) {
    transparent_ = value;
    Invalidate();
  }
}

void TLabel::SetParentColor(bool value)
{
  if (value != parent_color_) {
    parent_color_ = value;
    Invalidate();
  }
}

TColor TLabel::BackgroundColor() const
{
  return parent_color_ && Parent() != nullptr ? Parent()->Color() : Color();
}

bool TLabel::CanAutoSize(int& newWidth, int& newHeight)
{
  TCanvas measure;
  measure.Font()->Assign(Font());
  // The library measures an empty caption as one blank.
  const std::string text = Caption().empty() ? " " : Caption();
  if (Align() != alTop && Align() != alBottom && Align() != alClient)
    newWidth = measure.TextWidth(text);
  if (Align() != alLeft && Align() != alRight && Align() != alClient)
    newHeight = measure.TextHeight(text);
  return true;
}

void TLabel::AdjustBounds()
{
  if (!AutoSize() || Loading())
    return;
  int width = Width();
  int height = Height();
  CanAutoSize(width, height);
  const int left = alignment_ == taRightJustify ? Left() + Width() - width : Left();
  SetBounds(left, Top(), width, height);
}

void TLabel::TextChanged()
{
  AdjustBounds();
  Invalidate();
}

void TLabel::FontChanged()
{
  AdjustBounds();
  Invalidate();
}

void TLabel::ColorChanged()
{
  parent_color_ = false;
  Invalidate();
}

void TLabel::Paint()
{
  TCanvas* canvas = Canvas();
  const TRect client = ClientRect();
  if (!transparent_) {
    canvas->Brush()->Color = BackgroundColor();
    canvas->FillRect(client);
  }
  canvas->Font()->Assign(Font());
  const int textWidth = canvas->TextWidth(Caption());
  int x = 0;
  if (alignment_ == taCenter)
    x = (client.Width() - textWidth) / 2;
  else if (alignment_ == taRightJustify)
    x = client.Width() - textWidth;
  canvas->Brush()->Style = bsClear;
  canvas->TextOut(x, 0, Caption());
  canvas->Brush()->Style = bsSolid;
}

namespace {

[[maybe_unused]] const bool Registered = [] {
  RegisterClass(TButton::StaticClassInfo());
  RegisterClass(TMemo::StaticClassInfo());
  RegisterClass(TLabel::StaticClassInfo());
  return true;
}();

}
