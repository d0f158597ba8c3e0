// The message box: the hook that tests set, else a native box on Qt.

#include "vcl/Dialogs.h"

#include "vcl/qt/Native.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace {

// A static inside a function is created on first use, so a hook can be set or tested during
// start-up whatever the order of initialization between files.
TMessageBoxHook& Hook()
{
  static TMessageBoxHook hook;
  return hook;
}

struct ButtonChoice {
  QMessageBox::StandardButton button;
  int answer;
};

// The low four bits hold one number, not separate flags. The order of each list matters, since the
// default button is chosen by its position. An unlisted number gives a lone OK.
std::vector<ButtonChoice> ButtonsFor(unsigned flags)
{
  switch (flags & 0xF) {
  case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
  case MB_ABORTRETRYIGNORE:
    return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
  case MB_YESNOCANCEL: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
  case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
  case MB_RETRYCANCEL: return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
  default: return {{QMessageBox::Ok, IDOK}};
  }
}

QMessageBox::Icon IconFor(unsigned flags)
{
  // MB_ICONERROR has the same value as MB_ICONSTOP and so shares its case.
  switch (flags & 0xF0) {
  case MB_ICONSTOP: return QMessageBox::Critical;
  case MB_ICONQUESTION: return QMessageBox::Question;
  case MB_ICONWARNING: return QMessageBox::Warning;
  case MB_ICONINFORMATION: return QMessageBox::Information;
  default: return QMessageBox::NoIcon;
  }
}

// Closing the box without a button answers as Esc would: Cancel where there
// is one, else the only button.
int EscapeAnswer(const std::vector<ButtonChoice>& choices)
{
  for (const ButtonChoice& choice : choices)
    if (choice.answer == IDCANCEL)
      return IDCANCEL;
  // Several buttons without a Cancel, such as Yes and No, fall back to IDCANCEL.
  return choices.size() == 1 ? choices.front().answer : IDCANCEL;
}

int ShowNativeBox(const std::string& text, const std::string& caption, unsigned flags)
{
  const std::vector<ButtonChoice> choices = ButtonsFor(flags);
  QMessageBox box(IconFor(flags), ToQString(caption), ToQString(text));
  for (const ButtonChoice& choice : choices)
    box.addButton(choice.button);
  // MB_DEFBUTTON2 is 0x100 and gives index 1, the second button; without such a flag the first is
  // the default. The mask keeps higher flags such as MB_TOPMOST out of the index.
  const std::size_t defaultIndex = (flags >> 8) & 0xF;
  if (defaultIndex < choices.size())
    box.setDefaultButton(choices[defaultIndex].button);
  if (flags & MB_TOPMOST)
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.setWindowModality(Qt::ApplicationModal);
  // Runs its own event loop and returns when the box is closed, so other events are handled
  // meanwhile.
  box.exec();
  // Compares button objects: box.button returns the one that addButton made for that standard
  // button.
  for (const ButtonChoice& choice : choices)
    if (box.clickedButton() == box.button(choice.button))
      return choice.answer;
  return EscapeAnswer(choices);
}

}

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
  // With a hook set, no native box is created at all, and the hook receives the flags undecoded.
  if (Hook())
    return Hook()(text, caption, flags);
  return ShowNativeBox(text, caption, flags);
}

void SetMessageBoxHook(TMessageBoxHook hook)
{
  Hook() = std::move(hook);
}
