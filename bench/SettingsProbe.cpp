// Linked beside the program's own main; the probe hooks in as the platform
// application is created, so the session measured is the program's,
// unchanged. It reports, in order: the board image's first paint, the help
// window's first paint, the CPU time of the idle seconds that follow and
// whether the supporter's timer still runs after them, then how soon the
// "Factory Use" popup paints after the pointer enters its highlight, first
// built and shown again. With BENCH_START_ONLY set it ends at the board's
// first paint, as the anchors do.

#include "FirstPaintProbe.h"

#include "app/template.h"
#include "vcl/qt/Native.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <utility>

#include <sys/resource.h>

namespace {

constexpr int IdleMs = 10'000;
// Long enough for the window system to take a closed window away.
constexpr int SettleMs = 200;
constexpr UINT_PTR SupporterTimerId = 1;

void Fail(const char* what)
{
  std::fprintf(stderr, "%s\n", what);
  std::exit(1);
}

double CpuMilliseconds()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto milliseconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
  };
  return milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
}

TBoardHighlight* Highlight()
{
  return MainForm->FilterHighlight;
}
TPopupForm* Popup()
{
  return Highlight()->Popup();
}

// The pointer moves as the window system reports it: a move comes to the main
// window, and the layer reads the pointer's place from it.
void MovePointer(TPoint to)
{
  QWindow* window = MainForm->Native()->Window()->windowHandle();
  const QPoint global(to.X, to.Y);
  QMouseEvent move(
      QEvent::MouseMove, window->mapFromGlobal(global), global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &move);
}

void EnterHighlight(std::string_view figure, std::function<bool()> popupPainted, std::function<void()> then)
{
  const double entered = MonotonicMilliseconds();
  MovePointer(Highlight()->ClientToScreen(Point(Highlight()->Width() / 2, Highlight()->Height() / 2)));
  if (Popup() == nullptr || !Popup()->Visible())
    Fail("the pointer entered the highlight, but its popup did not open");
  WhenPainted(std::move(popupPainted), [entered, figure, then = std::move(then)] {
    Report(figure, MonotonicMilliseconds() - entered);
    then();
  });
}

void LeaveHighlight(std::function<void()> then)
{
  MovePointer(MainForm->ClientToScreen(Point(0, MainForm->ClientHeight() - 1)));
  if (Popup()->Visible())
    Fail("the pointer left the highlight, but its popup stayed open");
  QTimer::singleShot(SettleMs, std::move(then));
}

// The help window stands over the highlight until the user closes it.
void CloseHelp(std::function<void()> then)
{
  MainForm->SetSup->HelpForm()->Close();
  QTimer::singleShot(SettleMs, std::move(then));
}

void MeasurePopup()
{
  EnterHighlight(
      "popup-first", [] { return Popup()->Painted(); },
      [] {
        LeaveHighlight([] {
          auto* watch = new PaintWatch(Popup()->Native()->Client());
          EnterHighlight(
              "popup-again", [watch] { return watch->Painted(); }, [] { Application->Terminate(); });
        });
      });
}

void MeasureIdle(std::function<void()> then)
{
  const double before = CpuMilliseconds();
  QTimer::singleShot(IdleMs, Qt::PreciseTimer, [before, then = std::move(then)] {
    Report("idle-cpu", CpuMilliseconds() - before);
    Report("timer", KillTimer(MainForm->SetSup->TimerWindow(), SupporterTimerId) ? 1 : 0);
    then();
  });
}

bool BoardPainted()
{
  return MainForm != nullptr && MainForm->BoardImage1 != nullptr && MainForm->BoardImage1->Painted();
}

bool HelpPainted()
{
  const THelpForm* help = MainForm->SetSup->HelpForm();
  return help != nullptr && help->Painted();
}

void FollowSession()
{
  if (std::getenv("BENCH_START_ONLY") != nullptr) {
    WhenPainted(BoardPainted, [] {
      ReportPainted();
      Application->Terminate();
    });
    return;
  }
  WhenPainted(BoardPainted, [] {
    ReportPainted();
    WhenPainted(HelpPainted, [] {
      Report("help", MillisecondsSinceStart());
      MeasureIdle([] { CloseHelp(MeasurePopup); });
    });
  });
}

}

Q_COREAPP_STARTUP_FUNCTION(FollowSession)
