#include "FirstPaintProbe.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

namespace {

long long MonotonicNanoseconds()
{
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

long long RunnerStartNanoseconds()
{
  const char* text = std::getenv("BENCH_T0_NS");
  long long value = 0;
  if (text == nullptr || std::from_chars(text, text + std::strlen(text), value).ec != std::errc()) {
    std::fputs("BENCH_T0_NS is not set: start the probe through bench_runner\n", stderr);
    std::exit(2);
  }
  return value;
}

}

void ReportWhenPainted(std::function<bool()> painted)
{
  const long long start = RunnerStartNanoseconds();
  auto reportOnce = [painted = std::move(painted), start, reported = false]() mutable {
    if (reported || !painted())
      return;
    reported = true;
    std::printf("BENCH %.3f\n", static_cast<double>(MonotonicNanoseconds() - start) / 1e6);
    std::fflush(stdout);
    QCoreApplication::quit();
  };
  auto* dispatcher = QAbstractEventDispatcher::instance();
  QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, std::move(reportOnce));
}
