/*
 * Times a process from a start stamp in its environment and prints figures to stdout. Callers
 * queue a condition and a callback in one list; whenever the event dispatcher is about to block,
 * the list is walked, and each callback whose condition holds is removed and run. PaintWatch
 * supplies such a condition by noting paint events through an event filter. The application object
 * must exist before the first watch is queued, because the check connects to its dispatcher.
 */
#include "FirstPaintProbe.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include <sys/resource.h>

namespace {

double RunnerStartMilliseconds()
{
  const char* text = std::getenv("BENCH_T0_NS");
  long long value = 0;
  if (text == nullptr || std::from_chars(text, text + std::strlen(text), value).ec != std::errc()) {
    std::fputs("BENCH_T0_NS is not set: start the probe through bench_runner\n", stderr);
    std::exit(2);
  }
  return static_cast<double>(value) / 1e6;
}

struct Watch {
  std::function<bool()> painted;
  std::function<void()> then;
};

std::vector<Watch>& Watches()
{
  static std::vector<Watch> watches;
  return watches;
}

// One connection for every watch, made with the first: a watch set up later
// is still checked before the idle work of slots connected meanwhile.
void CheckWatches()
{
  std::vector<Watch>& watches = Watches();
  for (std::size_t i = 0; i < watches.size();) {
    if (!watches[i].painted()) {
      ++i;
      continue;
    }
    // Taken out of the list before it runs, since a callback may queue another watch and that
    // push_back can move the elements. The index stays put: with entry 0 of two erased, the former
    // entry 1 is checked next at 0.
    const std::function<void()> then = std::move(watches[i].then);
    watches.erase(watches.begin() + static_cast<std::ptrdiff_t>(i));
    then();
  }
}

}

double MonotonicMilliseconds()
{
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double MillisecondsSinceStart()
{
  static const double start = RunnerStartMilliseconds();
  return MonotonicMilliseconds() - start;
}

void Report(std::string_view figure, double value)
{
  std::printf("BENCH %.*s %.3f\n", static_cast<int>(figure.size()), figure.data(), value);
  std::fflush(stdout);
}

void WhenPainted(std::function<bool()> painted, std::function<void()> then)
{
  // Read now, so that a probe started by hand fails before it measures.
  MillisecondsSinceStart();
  static const QMetaObject::Connection checking =
      QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, CheckWatches);
  Watches().push_back({std::move(painted), std::move(then)});
}

void ReportPainted()
{
  Report("painted", MillisecondsSinceStart());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in KiB, so 51200 is reported as 50 MiB.
  Report("painted-peak", static_cast<double>(usage.ru_maxrss) / 1024);
}

void ReportWhenPainted(std::function<bool()> painted)
{
  WhenPainted(std::move(painted), [] {
    ReportPainted();
    QCoreApplication::quit();
  });
}

PaintWatch::PaintWatch(QWidget* widget) : QObject(widget)
{
  widget->installEventFilter(this);
}

bool PaintWatch::eventFilter(QObject*, QEvent* event)
{
  // Stays true once a paint was seen; returning false lets the widget still handle the event.
  painted_ = painted_ || event->type() == QEvent::Paint;
  return false;
}
