/*
 * Drives the form, menu, screen and application classes through their public calls and compares
 * the result with the Qt objects beneath them, reached by Native(). Changes go in from both sides:
 * through the model, such as SetClientWidth(), and through Qt, by resizing the widget, sending it
 * events or emitting the dispatcher's signal. Application, Screen, the application font and the
 * pointer are shared by the whole process, so tests that change them put them back before they
 * end. Handlers are local objects bound to event properties. Errors raised inside Qt's events are
 * observed through MessageBoxRecorder or captured standard error.
 */
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/qt/Native.h"

#include "support/MessageBoxRecorder.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QEnterEvent>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <link.h>

namespace {

class FormGeometry : public ::testing::TestWithParam<TFormBorderStyle> {};

// The sums run in both directions: first the outer size is known and the client size derived, then
// the client size is set and the outer size must grow by the same frame. The caption counts once
// and the border twice, at opposite edges.
TEST_P(FormGeometry, ClientAreaIsTheOuterSizeLessTheFrame)
{
  const TFrameMetrics frame = FrameMetrics(GetParam());
  TForm form(nullptr);
  form.SetBorderStyle(GetParam());
  EXPECT_EQ(form.Width(), 320) << "a new empty form";
  EXPECT_EQ(form.Height(), 240);
  EXPECT_EQ(form.ClientWidth(), 320 - 2 * frame.border);
  EXPECT_EQ(form.ClientHeight(), 240 - frame.caption - 2 * frame.border);

  form.SetClientWidth(194);
  form.SetClientHeight(118);
  EXPECT_EQ(form.Width(), 194 + 2 * frame.border);
  EXPECT_EQ(form.Height(), 118 + frame.caption + 2 * frame.border);

  // Declared after the form, the menu is destroyed before it while still set on it, so the form
  // has to cope with its menu going first.
  TMainMenu menu(nullptr);
  form.SetMenu(&menu);
  EXPECT_EQ(form.ClientHeight(), 118 - MenuBarHeight) << "a menu bar takes client height";
}

// Gives the form a menu with one item, File.
void SetFileMenu(TForm& form, TMainMenu& menu)
{
  // The menu owns the item, so the item must not outlive the menu that the caller passes in.
  auto* file = new TMenuItem(&menu);
  file->SetCaption("&File");
  menu.Items()->Add(file);
  form.SetMenu(&menu);
}

// A style whose menu items need more than the frame table's bar height (as
// qt6ct's and GTK's themes do) gets a bar that shows them, and the client
// area gives way.
TEST(MenuBar, IsAsHighAsItsItemsNeedAndTheClientAreaGivesWay)
{
  // The font belongs to the whole application. The measurements are copied into locals while the
  // form shows in the large font, and the usual one is back before they are compared.
  const QFont usual = QApplication::font();
  QFont large = usual;
  // Text twice as high as the table's bar cannot fit in it, whatever the style's margins are.
  large.setPixelSize(2 * MenuBarHeight);
  QApplication::setFont(large);
  TForm form(nullptr);
  TMainMenu menu(nullptr);
  SetFileMenu(form, menu);
  form.SetClientHeight(200);
  form.Show();
  QApplication::processEvents();
  const QMenuBar* bar = form.Native()->Window()->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  // value(0) gives null for a bar without actions, where an index would run past the end of the
  // list.
  const QRect item = bar->actionGeometry(bar->actions().value(0));
  const int barHeight = bar->height();
  // What the outer height has beyond the client height: the caption, two borders and the bar as it
  // really is, not as the frame table has it.
  const int chrome = form.Height() - form.ClientHeight();
  form.Hide();
  QApplication::setFont(usual);

  EXPECT_FALSE(item.isEmpty()) << "the item shows";
  EXPECT_GE(barHeight, item.height());
  EXPECT_GT(barHeight, MenuBarHeight);
  const TFrameMetrics frame = FrameMetrics(form.BorderStyle());
  EXPECT_EQ(chrome, frame.caption + 2 * frame.border + barHeight);
}

// Walks the shared objects mapped into the process and keeps the paths that lie in an imageformats
// directory, which is where Qt installs its image plugins.
std::vector<std::string> LoadedImagePlugins()
{
  std::vector<std::string> plugins;
  // The callback is a C function pointer, so the lambda can capture nothing and gets the vector
  // through the void pointer.
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* found) {
        const std::string_view name(info->dlpi_name);
        if (name.find("/imageformats/") != std::string_view::npos)
          static_cast<std::vector<std::string>*>(found)->emplace_back(name);
        // Zero goes on to the next object; any other value would end the walk.
        return 0;
      },
      &plugins);
  return plugins;
}

// Qt reads the extension button's icon from a file, through every image
// plugin installed; the menu bar is made before the first paint, and the
// icon is read when the button is first drawn.
TEST(MenuBar, LoadsNoImagePluginAsItIsMadeAndItsExtensionShowsTheStylesOwnIcon)
{
  // Plugins stay loaded between tests, so the list is compared with what was there before and not
  // with an empty one.
  const std::vector<std::string> before = LoadedImagePlugins();
  TForm form(nullptr);
  TMainMenu menu(nullptr);
  SetFileMenu(form, menu);
  form.Show();
  QApplication::processEvents();
  // This has to come before the icons are rendered below, since drawing an icon may itself load a
  // plugin.
  EXPECT_EQ(LoadedImagePlugins(), before);

  // The button is internal to QMenuBar and can be reached only by the object name Qt gives it.
  const auto* extension = form.Native()->Window()->findChild<QToolButton*>("qt_menubar_ext_button");
  ASSERT_NE(extension, nullptr);
  const auto* style = qobject_cast<const QProxyStyle*>(QApplication::style());
  ASSERT_NE(style, nullptr) << "the application's style";
  // The application's style is a proxy, so a fresh copy of its base style is made by name: its
  // answer shows the icon without anything the proxy changes.
  const std::unique_ptr<QStyle> chosen(QStyleFactory::create(style->baseStyle()->name()));
  ASSERT_NE(chosen, nullptr);
  // QIcon has no equality operator, so both icons are rendered at the same size and compared as
  // images.
  const QImage expected = chosen->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(16).toImage();
  EXPECT_FALSE(expected.isNull());
  EXPECT_EQ(extension->icon().pixmap(16).toImage(), expected);
  form.Hide();
}

INSTANTIATE_TEST_SUITE_P(
    BorderStyles, FormGeometry, ::testing::Values(bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin));

// The window type and title bar hints expected for a border style. The single minMax stands for
// two hints, minimize and maximize, which go together in these cases.
struct Decoration {
  TFormBorderStyle style;
  Qt::WindowType type;
  bool title;
  bool close;
  bool minMax;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages in place of a
// dump of the struct's bytes.
void PrintTo(const Decoration& d, std::ostream* os)
{
  *os << "border style " << d.style;
}

class WindowDecoration : public ::testing::TestWithParam<Decoration> {};

// Client-side decorations draw what the flags ask for: tool windows get
// only a close button, so that their short captions have room.
TEST_P(WindowDecoration, TitleBarButtonsFollowTheBorderStyle)
{
  const Decoration& expected = GetParam();
  TForm form(nullptr);
  form.SetBorderStyle(expected.style);
  // The form is not shown here, so its native window has to be asked for before the flags can be
  // read.
  form.HandleNeeded();
  const Qt::WindowFlags flags = form.Native()->Window()->windowFlags();
  // Qt's window types share bits: Qt::Tool contains those of Qt::Dialog. Testing single bits would
  // take a tool window for a dialog, so the whole type field is compared.
  EXPECT_EQ(flags & Qt::WindowType_Mask, expected.type);
  EXPECT_EQ(flags.testFlag(Qt::FramelessWindowHint), expected.style == bsNone);
  EXPECT_EQ(flags.testFlag(Qt::WindowTitleHint), expected.title);
  EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), expected.close);
  EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), expected.minMax);
  EXPECT_EQ(flags.testFlag(Qt::WindowMaximizeButtonHint), expected.minMax);
  EXPECT_FALSE(flags.testFlag(Qt::WindowStaysOnTopHint));

  form.SetFormStyle(fsStayOnTop);
  // The window is asked for again rather than kept from above, so the check also holds if the new
  // form style came with a new widget.
  const Qt::WindowFlags onTop = form.Native()->Window()->windowFlags();
  EXPECT_TRUE(onTop.testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(onTop & ~Qt::WindowStaysOnTopHint, flags) << "staying on top keeps the decoration";
}

// Dialogs and tool windows differ in the window type alone: they have a title and a close button,
// but neither minimize nor maximize.
INSTANTIATE_TEST_SUITE_P(BorderStyles, WindowDecoration,
    ::testing::Values(Decoration{bsNone, Qt::Window, false, false, false},
        Decoration{bsSingle, Qt::Window, true, true, true}, Decoration{bsSizeable, Qt::Window, true, true, true},
        Decoration{bsDialog, Qt::Dialog, true, true, false}, Decoration{bsToolWindow, Qt::Tool, true, true, false},
        Decoration{bsSizeToolWin, Qt::Tool, true, true, false}));

// One session. The map is the whole environment: a missing key is an unset variable, while an
// empty value is one that is set but empty. An empty platform means that nothing is chosen and Qt
// keeps its own default.
struct PlatformCase {
  const char* what;
  std::map<std::string, std::string> environment;
  std::string platform;
};

void PrintTo(const PlatformCase& c, std::ostream* os)
{
  *os << c.what;
}

class PlatformChoice : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(PlatformChoice, X11FirstOnAWaylandSessionUnlessTheUserChose)
{
  const PlatformCase& c = GetParam();
  // Answers as getenv does, with null for an unset name. The pointer leads into the case's own
  // map, which outlives the call, and the process's real environment plays no part.
  const auto lookup = [&](const char* name) -> const char* {
    const auto found = c.environment.find(name);
    return found != c.environment.end() ? found->second.c_str() : nullptr;
  };
  EXPECT_EQ(QtPlatformChoice(lookup), c.platform) << c.what;
}

// The list "xcb;wayland", which Qt tries from left to right, needs three things at once: a sign of
// Wayland (WAYLAND_DISPLAY, or a session type of wayland), a DISPLAY that is not empty, and no
// value in QT_QPA_PLATFORM. The other cases take one of them away and expect an empty choice.
INSTANTIATE_TEST_SUITE_P(Sessions, PlatformChoice,
    ::testing::Values(
        PlatformCase{"Wayland with XWayland", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, "xcb;wayland"},
        PlatformCase{"session type only",
            {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":0"}, {"XDG_CURRENT_DESKTOP", "KDE"}}, "xcb;wayland"},
        PlatformCase{"user forces Wayland",
            {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}}, ""},
        PlatformCase{"user chose offscreen",
            {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "offscreen"}}, ""},
        PlatformCase{"empty choice counts as none",
            {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", ""}}, "xcb;wayland"},
        PlatformCase{"no X server", {{"WAYLAND_DISPLAY", "wayland-0"}}, ""},
        PlatformCase{"empty DISPLAY", {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ""}}, ""},
        PlatformCase{"X11 session", {{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, ""},
        PlatformCase{"nothing set", {}, ""}));

TEST(Forms, ChildrenLieInTheClientArea)
{
  TForm form(nullptr);
  form.SetBounds(10, 20, 400, 300);
  auto* child = new TWinControl(&form);
  child->SetParent(&form);
  child->SetAlign(alClient);
  EXPECT_EQ(child->BoundsRect(), Rect(0, 0, form.ClientWidth(), form.ClientHeight()));
  // The form's border style was not set, so this also relies on bsSizeable being the default.
  const TFrameMetrics frame = FrameMetrics(bsSizeable);
  // Horizontally one border lies before the client area, vertically a border and the caption.
  EXPECT_EQ(child->ClientOrigin(), Point(10 + frame.border, 20 + frame.border + frame.caption));
}

// Lets Qt deliver what the window system sends until the condition holds,
// for at most five seconds.
bool ProcessEventsUntil(const std::function<bool()>& condition)
{
  // The condition is tested before any events are processed, so one that already holds costs
  // nothing. The limit of 10 ms for a batch brings the deadline up for checking again even under a
  // steady stream of events.
  const QDeadlineTimer deadline(5000);
  while (!condition() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // Tested once more, so that a condition which the last batch made true still counts after the
  // deadline.
  return condition();
}

TEST(Forms, AResizeThatFailsWhenTheWindowManagerResizesLeavesTheWindowAndTheModelInStep)
{
  struct FailingResize {
    void Resized(TObject*)
    {
      // Only the first call fails; the later ones show whether resizing still works after it.
      if (++calls == 1)
        throw Exception("resize failed");
    }
    int calls = 0;
  } handler;
  MessageBoxRecorder boxes;
  TForm form(nullptr);
  form.SetBounds(100, 100, 320, 240);
  form.Show();
  // Bound after Show(), so that resizes belonging to the first show are not counted.
  form.OnResize = TNotifyEvent(&handler, &FailingResize::Resized);
  QWidget* window = form.Native()->Window();

  // Resizing the widget directly goes past the form, as a window manager does. The widget's width
  // is compared with ClientWidth(), so it excludes the frame.
  window->resize(400, 300);
  ASSERT_TRUE(ProcessEventsUntil([&] { return form.ClientWidth() == 400; }));
  // The exception was thrown inside a Qt event, where no caller of the test's could catch it, so
  // it ends in a message box, with a full stop added to its text.
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "resize failed.");

  window->resize(500, 350);
  EXPECT_TRUE(ProcessEventsUntil([&] { return form.ClientWidth() == 500 && form.ClientHeight() == 350; }))
      << "the window manager's second resize reaches the model";
  form.SetClientWidth(450);
  EXPECT_EQ(window->width(), 450) << "the model's resize reaches the window";
  // One call for each resize: the failed one to 400 x 300, then 500 x 350, then the model's own to
  // 450.
  EXPECT_EQ(handler.calls, 3);
}

TEST(Forms, AResizeThatFailsWhileFittingTheChildrenLeavesTheFormAligning)
{
  struct FailingResize {
    void Resized(TObject*) { throw Exception("resize failed"); }
  } handler;
  TForm form(nullptr);
  form.SetBounds(0, 0, 320, 240);
  auto* child = new TWinControl(&form);
  child->SetParent(&form);
  child->SetBounds(10, 10, 100, 50);
  child->SetAlign(alTop);
  form.OnResize = TNotifyEvent(&handler, &FailingResize::Resized);
  // Here the resize starts from the test's own call, so the exception comes back to the caller and
  // not to a message box.
  EXPECT_THROW(form.SetAutoSize(true), Exception);
  form.OnResize = nullptr;
  // Automatic sizing is turned off so that the width set next is the form's to keep.
  form.SetAutoSize(false);

  // If the exception had left aligning suspended, the child aligned to the top would keep its old
  // width now.
  form.SetWidth(500);
  EXPECT_EQ(child->Width(), form.ClientWidth());
}

// Counts the closes and overwrites the action the form proposes with its own answer, so the test
// decides what Close() does.
struct CloseProbe {
  void OnClose(TObject*, TCloseAction& action)
  {
    ++calls;
    action = answer;
  }
  TCloseAction answer = caHide;
  int calls = 0;
};

TEST(Forms, CloseRunsOnCloseAndHidesByDefault)
{
  CloseProbe probe;
  TForm form(nullptr);
  form.OnClose = TCloseEvent(&probe, &CloseProbe::OnClose);
  form.Show();
  form.Close();
  EXPECT_EQ(probe.calls, 1);
  EXPECT_FALSE(form.Visible());

  // With caNone the handler refuses the close, and the form stays on the screen.
  probe.answer = caNone;
  form.Show();
  form.Close();
  EXPECT_TRUE(form.Visible());
  EXPECT_FALSE(Application->Terminated()) << "only the main form's close ends the application";
}

TEST(Screen, ListsEveryFormInCreationOrderHiddenOnesIncluded)
{
  // Other forms may exist already, so positions and counts are taken relative to this number.
  const int before = Screen->FormCount();
  auto first = std::make_unique<TForm>(nullptr);
  auto second = std::make_unique<TForm>(nullptr);
  second->Show();
  ASSERT_EQ(Screen->FormCount(), before + 2);
  EXPECT_EQ(Screen->Forms(before), first.get());
  EXPECT_EQ(Screen->Forms(before + 1), second.get());
  first.reset();
  EXPECT_EQ(Screen->FormCount(), before + 1);
}

TEST(Screen, SizeCanBeFixedForTests)
{
  Screen->SetSizeOverride(1000, 750);
  EXPECT_EQ(Screen->Width(), 1000);
  EXPECT_EQ(Screen->Height(), 750);
  // Zero by zero lifts the override. The real screen's size differs between machines, so it can
  // only be checked for being positive.
  Screen->SetSizeOverride(0, 0);
  EXPECT_GT(Screen->Width(), 0);
}

TEST(Forms, PositionRulesPlaceTheFormAtItsFirstShow)
{
  Screen->SetSizeOverride(1000, 800);
  TForm centred(nullptr);
  centred.SetBounds(0, 0, 300, 200);
  // Half of the space left over goes on each side: (1000 - 300) / 2 = 350 and (800 - 200) / 2 =
  // 300.
  centred.SetPosition(poScreenCenter);
  centred.Show();
  EXPECT_EQ(centred.BoundsRect(), Bounds(350, 300, 300, 200));

  centred.Hide();
  // Moved while hidden, from 350 to 5. A position rule applied again at the second show would put
  // it back to 350.
  centred.SetLeft(5);
  centred.Show();
  EXPECT_EQ(centred.Left(), 5) << "shown again where it was left";

  TForm filling(nullptr);
  filling.SetAlign(alClient);
  filling.Show();
  EXPECT_EQ(filling.BoundsRect(), Bounds(0, 0, 1000, 800));
  Screen->SetSizeOverride(0, 0);
}

TEST(Application, HandleExceptionShowsTheMessage)
{
  MessageBoxRecorder boxes;
  try {
    throw Exception("Not enough timers available");
  } catch (...) {
    // Only the sender is passed, so the call must stay inside the catch block, where the exception
    // is still the current one.
    Application->HandleException(Application);
  }
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Not enough timers available.");
  EXPECT_EQ(boxes.boxes[0].caption, Application->Title());
  EXPECT_EQ(boxes.boxes[0].flags, MB_OK | MB_ICONSTOP);
}

// A form whose mouse entry fails, as a highlight's can when its popup is
// built.
class TEnterFailingForm : public TForm {
public:
  using TForm::TForm;
  // Counts the entry before throwing, so that a repeated attempt would show in enters. Other
  // messages take the form's usual way.
  void Dispatch(TMessage& message) override
  {
    if (message.Msg == CM_MOUSEENTER) {
      ++enters;
      throw Exception("entry failed");
    }
    TForm::Dispatch(message);
  }
  int enters = 0;
};

// An empty box means that no message box may appear. standardError is a part that the captured
// output must contain; an empty one is found in any output.
struct IdleFaultCase {
  const char* what;
  bool reportFails;
  const char* box;
  const char* standardError;
};

void PrintTo(const IdleFaultCase& c, std::ostream* out)
{
  *out << c.what;
}

class IdleFaults : public ::testing::TestWithParam<IdleFaultCase> {};

// The idle entries from Qt: the queue emptied, or one of the idle timers.
void QueueEmptied()
{
  // Qt's dispatcher emits this signal before it waits for events. Emitting it by hand runs the
  // connected idle work at once, without an event loop.
  emit QAbstractEventDispatcher::instance()->aboutToBlock();
}

TEST(Application, OnIdleRunsWhenTheQueueEmpties)
{
  struct Idler {
    void Idle(TObject* sender, bool& done)
    {
      ++calls;
      EXPECT_EQ(sender, Application);
      // The flag arrives as true, so a handler that leaves it alone asks for no further idle
      // calls.
      EXPECT_TRUE(done);
    }
    int calls = 0;
  } idler;
  Application->OnIdle = TIdleEvent(&idler, &Idler::Idle);
  QueueEmptied();
  // The idler is local to this test, so the handler must be unbound before it goes.
  Application->OnIdle = nullptr;
  EXPECT_EQ(idler.calls, 1);
}

// Until Qt's events tell where the pointer is, it is over no window of the
// program's: idle time asks the window system nothing, which would be a
// round trip, and the enter event of a window that opens under the pointer
// tells.
TEST(Application, IdleTimeTakesThePointerFromTheEventsOnly)
{
  TForm form(nullptr);
  form.SetBounds(100, 100, 320, 240);
  form.Show();
  QWidget* client = form.Native()->Client();
  const QPoint over = client->mapToGlobal(QPoint(50, 50));
  QCursor::setPos(over);
  // Without this, the null expected next could just mean that the pointer was somewhere else.
  ASSERT_EQ(QCursor::pos(), over) << "the window system's pointer is over the form";

  QueueEmptied();
  EXPECT_EQ(Application->MouseControl(), nullptr);
  QEnterEvent enter(QPointF(50, 50), QPointF(50, 50), over);
  QApplication::sendEvent(client, &enter);
  EXPECT_EQ(Application->MouseControl(), &form);

  // The pointer is moved off the form and the leave event sent, so that later tests do not start
  // with a window still taken to hold the pointer.
  QCursor::setPos(0, 0);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(client, &leave);
}

// The control under the mouse is found in the window that the pointer's
// events came to: asking the window system which window is at a point is a
// round trip, which waits while the server is busy. While a button is held
// the pressed window gets the moves wherever the pointer is, so the window
// system is asked then, as it is once the pointer has left.
TEST(Application, TheMouseControlIsFoundInTheWindowTheEventsCameTo)
{
  TForm under(nullptr);
  under.SetBounds(100, 100, 320, 240);
  under.Show();
  TForm above(nullptr);
  above.SetBounds(150, 150, 320, 240);
  above.Show();
  QWidget* client = under.Native()->Client();
  // The forms overlap here: the point is at least (300, 250) on the screen, inside the area from
  // (150, 150) to (470, 390) that the upper form covers. The two ways of finding the control
  // therefore give different answers.
  const QPoint local(200, 150);
  const QPoint over = client->mapToGlobal(local);
  ASSERT_EQ(QApplication::widgetAt(over)->window(), above.Native()->Window()) << "the window system's answer";

  QEnterEvent enter(local, local, over);
  QApplication::sendEvent(client, &enter);
  EXPECT_EQ(Application->MouseControl(), &under);
  // A move has no button of its own; the left button is in the set of those held down, and that
  // set makes the difference from the move sent below.
  QMouseEvent held(QEvent::MouseMove, local, over, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(client, &held);
  EXPECT_EQ(Application->MouseControl(), &above);
  QMouseEvent move(QEvent::MouseMove, local, over, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(client, &move);
  EXPECT_EQ(Application->MouseControl(), &under);

  // After the leave event the window system decides, so its pointer has to be at the point first.
  QCursor::setPos(over);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(client, &leave);
  EXPECT_EQ(Application->MouseControl(), &above);
  QCursor::setPos(0, 0);
  QApplication::sendEvent(client, &leave);
}

// Idle work first looks for the control under the mouse and sends it CM_MOUSEENTER, which throws
// before OnIdle is reached. The exception is then reported, by message box or through OnException,
// and if that report throws too, both messages go to standard error.
TEST_P(IdleFaults, AnEntryThatFailsAtIdleIsReportedAndIdleRunsAgain)
{
  struct Host {
    void Idle(TObject*, bool&) { ++idles; }
    void Report(TObject*, const std::exception&) { throw Exception("report failed"); }
    int idles = 0;
    bool fails = false;
  } host;
  host.fails = GetParam().reportFails;
  MessageBoxRecorder boxes;
  TEnterFailingForm form(nullptr);
  form.SetBounds(100, 100, 320, 240);
  form.Show();
  TPoint inside = Point(200, 200);
  // Places the pointer at (200, 200), inside the form's bounds, without moving the real one. The
  // null passed at the end lifts this for the tests that follow.
  SetCursorPosOverride(&inside);
  Application->OnIdle = TIdleEvent(&host, &Host::Idle);
  if (host.fails)
    Application->OnException = TExceptionEvent(&host, &Host::Report);

  ::testing::internal::CaptureStderr();
  QueueEmptied();
  const std::string standardError = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(form.enters, 1);
  EXPECT_EQ(host.idles, 0) << "the entry failed first";
  // The form is recorded as the mouse control although its entry threw. Otherwise the second idle
  // would enter it again, throw again and keep OnIdle from running.
  EXPECT_EQ(Application->MouseControl(), &form) << "the entry is not tried again";
  EXPECT_EQ(boxes.boxes.size(), std::string(GetParam().box).empty() ? 0u : 1u);
  if (!boxes.boxes.empty()) {
    EXPECT_EQ(boxes.boxes[0].text, GetParam().box);
  }
  EXPECT_NE(standardError.find(GetParam().standardError), std::string::npos) << standardError;

  QueueEmptied();
  EXPECT_EQ(host.idles, 1) << "idle is not stuck";

  Application->OnIdle = nullptr;
  Application->OnException = nullptr;
  SetCursorPosOverride(nullptr);
}

// The last argument makes what a part of the test's name, so here it must be a single word of
// letters, digits or underscores, unlike the free text in the other tables.
INSTANTIATE_TEST_SUITE_P(Reports, IdleFaults,
    ::testing::Values(IdleFaultCase{"shown", false, "entry failed.", ""},
        IdleFaultCase{"failing", true, "", "An exception could not be reported (entry failed): report failed\n"}),
    [](const ::testing::TestParamInfo<IdleFaultCase>& param) { return std::string(param.param.what); });

// Returns the first action whose text matches exactly, ampersand included, or null. The first pass
// finds actions by parentage below the top-level windows, the second those attached to a widget
// whoever their parent is.
QAction* FindAction(const QString& text)
{
  for (QWidget* widget : QApplication::topLevelWidgets())
    for (QAction* action : widget->findChildren<QAction*>())
      if (action->text() == text)
        return action;
  for (QWidget* widget : QApplication::allWidgets())
    for (QAction* action : widget->actions())
      if (action->text() == text)
        return action;
  return nullptr;
}

TEST(Menus, ChoosingAnItemRunsOnClickAndNeverTogglesItsCheckMark)
{
  struct Chooser {
    void Chosen(TObject* sender) { chosen.push_back(sender); }
    std::vector<TObject*> chosen;
  } chooser;
  TForm form(nullptr);
  auto* menu = new TMainMenu(&form);
  auto* file = new TMenuItem(&form);
  file->SetCaption("&File");
  menu->Items()->Add(file);
  auto* item = new TMenuItem(&form);
  item->SetCaption("&Probe item");
  item->OnClick = TNotifyEvent(&chooser, &Chooser::Chosen);
  file->Add(item);
  form.SetMenu(menu);
  form.Show();

  QAction* action = FindAction("&Probe item");
  ASSERT_NE(action, nullptr);
  action->trigger();
  EXPECT_EQ(chooser.chosen, std::vector<TObject*>{item});
  EXPECT_FALSE(item->Checked());
  EXPECT_FALSE(action->isChecked());

  // A checkable QAction flips its mark when triggered. The item's own state has to win, so both
  // marks must still be set afterwards.
  item->SetChecked(true);
  action->trigger();
  EXPECT_TRUE(item->Checked());
  EXPECT_TRUE(action->isChecked());
}

TEST(Menus, InsertAndRemoveKeepTheOrder)
{
  // Owns the items in place of the menu. It is declared first and so destroyed last, after the
  // menu that lists them.
  TComponent owner(nullptr);
  TMainMenu menu(nullptr);
  auto* file = new TMenuItem(&owner);
  auto* help = new TMenuItem(&owner);
  auto* options = new TMenuItem(&owner);
  menu.Items()->Add(file);
  menu.Items()->Add(help);
  // Inserting at 1 moves help from 1 to 2.
  menu.Items()->Insert(1, options);
  EXPECT_EQ(menu.Items()->IndexOf(options), 1);
  EXPECT_EQ(menu.Items()->Items(2), help);
  EXPECT_EQ(options->GetParentMenu(), &menu);
  // An item that already has a place in a menu is refused, even in the same menu.
  EXPECT_THROW(menu.Items()->Insert(0, options), EInvalidOperation);
  // Deleting an item takes it out of its parent: the count drops from 3 to 2, and index 2 lies
  // past the end.
  delete options;
  EXPECT_EQ(menu.Items()->Count(), 2);
  EXPECT_THROW(menu.Items()->Items(2), EListError);
}

} // namespace
