#pragma once

#include <functional>

// A probe reports one line on stdout, "BENCH <milliseconds>": the time from
// the runner's CLOCK_MONOTONIC stamp taken just before it started this process
// (environment variable BENCH_T0_NS) to the moment measured.
//
// Reports and ends the event loop the first time the loop is about to wait
// with `painted` true: by then the paint has returned and its window has been
// flushed, the same moment for every probe.
void ReportWhenPainted(std::function<bool()> painted);
