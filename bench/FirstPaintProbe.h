#pragma once

#include <QObject>

#include <functional>
#include <string_view>

class QWidget;

// A probe reports its figures on stdout, one line each, "BENCH <figure>
// <value>". Times from start are measured from the runner's CLOCK_MONOTONIC
// stamp taken just before it started this process (environment variable
// BENCH_T0_NS). A probe started with BENCH_START_ONLY set reports its first
// paint and ends.

double MonotonicMilliseconds();
double MillisecondsSinceStart();
void Report(std::string_view figure, double value);

// Calls `then` once, the first time the event loop is about to wait with
// `painted` true: by then the paint has returned and its window has been
// flushed, the same moment for every probe. The first call, made as the
// application is created, puts the check before the program's own idle work.
void WhenPainted(std::function<bool()> painted, std::function<void()> then);

// Reports the time from start as the figure "painted", and the peak memory
// so far in MiB as "painted-peak".
void ReportPainted();

// Reports as ReportPainted does, and ends the loop.
void ReportWhenPainted(std::function<bool()> painted);

// Tells whether a widget has received a paint event since it was watched.
class PaintWatch : public QObject {
public:
  explicit PaintWatch(QWidget* widget);
  bool Painted() const { return painted_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool painted_ = false;
};
