// The native button and editors of the standard controls, and the dialog keys, on Qt.

#include "vcl/StdCtrls.h"

#include "vcl/Forms.h"
#include "vcl/qt/Native.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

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
  if (TButton* focused = FindButton(form,
          [focus](const TButton& button) { return button.HandleAllocated() && button.Native()->Window() == focus; }))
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

QPushButton* PushButtonOf(const TButton& button)
{
  return static_cast<QPushButton*>(button.Native()->Window());
}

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
TNativeWindowPtr TButton::CreateNative()
{
  auto button = std::make_unique<QPushButton>();
  QObject::connect(button.get(), &QPushButton::clicked, button.get(), [this] { Guarded(this, [this] { Click(); }); });
  return MakeNativeWindow(this, std::move(button));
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

void TCustomMemo::NativeTextChanged()
{
  if (showing_lines_)
    return;
  Guarded(this, [this] {
    TFlagScope taking(taking_native_lines_);
    TakeNativeLines();
  });
}

TNativeWindowPtr TCustomMemo::CreateNative()
{
  auto editor = std::make_unique<QPlainTextEdit>();
  QObject::connect(editor.get(), &QPlainTextEdit::textChanged, editor.get(), [this] { NativeTextChanged(); });
  return MakeNativeWindow(this, std::move(editor));
}

void TCustomMemo::ShowLines()
{
  QStringList lines;
  for (int i = 0; i < lines_->Count(); ++i)
    lines.append(ToQString(lines_->Get(i)));
  static_cast<QPlainTextEdit*>(Native()->Window())->setPlainText(lines.join(u'\n'));
}

// Replaces the line's block alone while the editor holds one block a line:
// a line holding a line break makes blocks of its own, the user's
// Shift+Enter two lines of one block, and the editor then takes the whole
// text. As the whole text does, the line clears the editor's undo history.
// One edit block, so that the cursor does not lay the old line out to learn
// its column.
void TCustomMemo::ShowLine(int index)
{
  QTextDocument* document = static_cast<QPlainTextEdit*>(Native()->Window())->document();
  if (document->blockCount() != lines_->Count()) {
    ShowLines();
    return;
  }
  const QTextBlock block = document->findBlockByNumber(index);
  QTextCursor cursor(block);
  document->setUndoRedoEnabled(false);
  cursor.beginEditBlock();
  cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
  cursor.insertText(ToQString(lines_->Get(index)));
  cursor.endEditBlock();
  document->setUndoRedoEnabled(true);
}

void TCustomMemo::TakeNativeLines()
{
  lines_->SetText(FromQString(static_cast<QPlainTextEdit*>(Native()->Window())->toPlainText()));
}

namespace {

// Both Qt editors take the same settings through unrelated classes.
template <typename Editor>
void ApplyEditorOptions(Editor* editor, bool readOnly, bool wordWrap)
{
  editor->setReadOnly(readOnly);
  // Read-only text stays selectable from the keyboard, as the library's is.
  editor->setTextInteractionFlags(
      readOnly ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard : Qt::TextEditorInteraction);
  editor->setLineWrapMode(wordWrap ? Editor::WidgetWidth : Editor::NoWrap);
  editor->setTabChangesFocus(true);
}

Qt::ScrollBarPolicy ScrollBarPolicy(bool shown)
{
  return shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
}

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
