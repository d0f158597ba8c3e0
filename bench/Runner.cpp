// Starts the anchors and the program's probes in turn, many times on the
// platform the environment names (QT_QPA_PLATFORM), and prints the medians of
// their figures as a table, each against both anchors and its goal. Each
// round also starts the anchors and the program with one core, as
// `taskset -c 0` would, until the first paint.
//
//   bench_runner [--runs N]

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The anchors, a bare Qt window and the same windows written in Qt alone,
// and the program; each reports figures by name (see
// FirstPaintProbe.h).
enum Anchor { Bare, Plain, AnchorCount };
constexpr const char* AnchorProbes[AnchorCount] = {BENCH_BARE_WINDOW, BENCH_PLAIN_WINDOW};
constexpr const char* AnchorNames[AnchorCount] = {"bare", "plain"};
constexpr const char* ProgramProbe = BENCH_SETTINGS;
// The example host's calibration passes; its figures join the program's.
constexpr const char* CalibrationProbe = BENCH_CALIBRATION;

// How a row holds the program's figure against its goal.
enum class Goal {
  TimesAnchor, // at most `limit` times the anchor's
  PlusAnchor, // at most the anchor's plus `limit`
  Below, // less than `limit`
  AtMost, // at most `limit`
  NeverSet, // zero in every run
  None, // reported only
};

// One line of the table: a figure the probes report, and its goal.
struct Row {
  std::string_view label;
  std::string_view figure;
  std::string_view unit;
  Goal goal;
  double limit = 0;
  Anchor anchor = Plain;
  // When set, the figure is counted from this figure of the same run.
  std::string_view since = {};
  // Of the figures in the table.
  int decimals = 1;
};

// Taken by the runner from each probe as it ends, not reported by the probe.
constexpr std::string_view PeakMemory = "peak-memory";
// "painted" of a start with one core.
constexpr std::string_view PaintedOnOneCore = "painted-one-core";

constexpr Row Rows[] = {
    {"start -> board painted", "painted", "ms", Goal::TimesAnchor, 0.90},
    {"start -> board painted, one core", PaintedOnOneCore, "ms", Goal::TimesAnchor, 1.0},
    // The help window opens at the first tick of a 100 ms timer.
    {"board -> help window painted", "help", "ms", Goal::AtMost, 100 + 10, Plain, "painted"},
    {"peak memory until board painted", "painted-peak", "MiB", Goal::PlusAnchor, 0.25, Plain, {}, 2},
    // The session opens windows the bare window never does.
    {"peak memory, whole session", PeakMemory, "MiB", Goal::PlusAnchor, 10, Bare},
    {"CPU in 10 s idle after help", "idle-cpu", "ms", Goal::Below, 5},
    {"supporter timer left running", "timer", "", Goal::NeverSet},
    // The plain program's popup opens at its show, with no pointer moving.
    {"entry -> popup, first build", "popup-first", "ms", Goal::Below, 16},
    {"entry -> popup, shown again", "popup-again", "ms", Goal::Below, 3},
    // Three simulated cards, from the start of one steady pass to the next;
    // then passes that change all eight lines.
    {"calibration pass, allocated", "pass-bytes", "KiB", Goal::AtMost, 16},
    {"calibration pass, allocations", "pass-allocs", "", Goal::None},
    {"pass changing lines, allocated", "changed-pass-bytes", "KiB", Goal::None},
    {"pass changing lines, allocations", "changed-pass-allocs", "", Goal::None},
};

constexpr int ProbeTimeoutMs = 30'000;

// One run's figures by name.
using Figures = std::map<std::string, double, std::less<>>;

long long MonotonicNanoseconds()
{
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void Check(bool ok, const std::string& what)
{
  if (!ok)
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// How many cores a probe may use; with one it stops at its first paint.
enum class Cores { All, One };

// The environment of this process plus the start stamp the probe measures
// from, and whether it stops at its first paint.
std::vector<char*> ProbeEnvironment(std::string& stamp, Cores cores)
{
  static char startOnly[] = "BENCH_START_ONLY=1";
  std::vector<char*> environment;
  for (char** variable = environ; *variable != nullptr; ++variable)
    if (!std::string_view(*variable).starts_with("BENCH_"))
      environment.push_back(*variable);
  environment.push_back(stamp.data());
  if (cores == Cores::One)
    environment.push_back(startOnly);
  environment.push_back(nullptr);
  return environment;
}

// A started process takes the affinity of the runner: for a start with one
// core the runner holds itself to its first CPU while it starts the probe.
class CpuScope {
public:
  explicit CpuScope(Cores cores) : cores_(cores)
  {
    if (cores_ == Cores::All)
      return;
    Check(sched_getaffinity(0, sizeof saved_, &saved_) == 0, "sched_getaffinity");
    int first = 0;
    while (!CPU_ISSET(first, &saved_))
      ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    Check(sched_setaffinity(0, sizeof one, &one) == 0, "sched_setaffinity");
  }
  ~CpuScope()
  {
    if (cores_ == Cores::One)
      sched_setaffinity(0, sizeof saved_, &saved_);
  }
  CpuScope(const CpuScope&) = delete;
  CpuScope& operator=(const CpuScope&) = delete;

private:
  Cores cores_;
  cpu_set_t saved_{};
};

pid_t Spawn(const char* path, int outputFd, Cores cores)
{
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, outputFd, STDERR_FILENO);
  char* argv[] = {const_cast<char*>(path), nullptr};
  std::string stamp = "BENCH_T0_NS=" + std::to_string(MonotonicNanoseconds());
  std::vector<char*> environment = ProbeEnvironment(stamp, cores);
  pid_t pid = 0;
  int error = 0;
  {
    const CpuScope cpus(cores);
    error = posix_spawn(&pid, path, &actions, nullptr, argv, environment.data());
  }
  posix_spawn_file_actions_destroy(&actions);
  errno = error;
  Check(error == 0, std::string("cannot start ") + path);
  return pid;
}

// Everything the probe writes until it closes its output, or until the
// deadline; false when the deadline came first.
bool ReadOutput(int fd, std::string& output)
{
  const long long deadline = MonotonicNanoseconds() + ProbeTimeoutMs * 1'000'000LL;
  char buffer[4096];
  for (;;) {
    const long long left = (deadline - MonotonicNanoseconds()) / 1'000'000;
    if (left <= 0)
      return false;
    pollfd readable{fd, POLLIN, 0};
    const int ready = poll(&readable, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR)
      continue;
    Check(ready >= 0, "poll");
    if (ready == 0)
      return false;
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR)
      continue;
    Check(count >= 0, "read");
    if (count == 0)
      return true;
    output.append(buffer, static_cast<std::size_t>(count));
  }
}

// The probe's report is its lines that start with "BENCH "; Qt may have
// written warnings around them.
bool ParseReport(const std::string& output, Figures& figures)
{
  std::size_t at = 0;
  while ((at = output.find("BENCH ", at)) != std::string::npos) {
    const bool lineStart = at == 0 || output[at - 1] == '\n';
    at += 6;
    if (!lineStart)
      continue;
    const std::size_t space = output.find(' ', at);
    if (space == std::string::npos)
      return false;
    double value = 0;
    if (std::from_chars(output.data() + space + 1, output.data() + output.size(), value).ec != std::errc())
      return false;
    figures[output.substr(at, space - at)] = value;
  }
  return !figures.empty();
}

Figures RunProbe(const char* path, Cores cores = Cores::All)
{
  int pipeFds[2];
  Check(pipe2(pipeFds, O_CLOEXEC) == 0, "pipe");
  const pid_t pid = Spawn(path, pipeFds[1], cores);
  close(pipeFds[1]);
  std::string output;
  const bool ended = ReadOutput(pipeFds[0], output);
  close(pipeFds[0]);
  if (!ended)
    kill(pid, SIGKILL);
  int status = 0;
  rusage usage{};
  Check(wait4(pid, &status, 0, &usage) == pid, "wait4");
  if (!ended)
    throw std::runtime_error(std::string(path) + " did not end within the time limit:\n" + output);
  Figures figures;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !ParseReport(output, figures))
    throw std::runtime_error(std::string(path) + " failed:\n" + output);
  figures[std::string(PeakMemory)] = static_cast<double>(usage.ru_maxrss) / 1024;
  return figures;
}

double Median(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One figure of every run.
std::vector<double> Values(const std::vector<Figures>& runs, std::string_view figure)
{
  std::vector<double> values;
  for (const Figures& figures : runs) {
    const auto found = figures.find(figure);
    if (found == figures.end())
      throw std::runtime_error("a probe did not report " + std::string(figure));
    values.push_back(found->second);
  }
  return values;
}

// Run by run, how far each value is past its reference.
std::vector<double> Differences(std::vector<double> values, const std::vector<double>& references)
{
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] -= references[i];
  return values;
}

// Every run of each probe.
struct Measurements {
  std::vector<Figures> anchors[AnchorCount];
  std::vector<Figures> program;
};

// The program's figures of one round: its session's, then the calibration
// probe's.
Figures RunProgram()
{
  Figures figures = RunProbe(ProgramProbe);
  Figures calibration = RunProbe(CalibrationProbe);
  figures.merge(calibration);
  return figures;
}

void AddStartOnOneCore(Figures& figures, const char* probe)
{
  figures[std::string(PaintedOnOneCore)] = RunProbe(probe, Cores::One).at("painted");
}

// Alternates the probes so that all share whatever else the machine is doing;
// a first round warms the file cache and is not counted.
Measurements Measure(int runs)
{
  for (const char* probe : AnchorProbes)
    RunProbe(probe);
  RunProgram();
  Measurements measured;
  for (int i = 0; i < runs; ++i) {
    for (int anchor = 0; anchor < AnchorCount; ++anchor)
      measured.anchors[anchor].push_back(RunProbe(AnchorProbes[anchor]));
    measured.program.push_back(RunProgram());
    for (int anchor = 0; anchor < AnchorCount; ++anchor)
      AddStartOnOneCore(measured.anchors[anchor].back(), AnchorProbes[anchor]);
    AddStartOnOneCore(measured.program.back(), ProgramProbe);
  }
  return measured;
}

// The table's columns after the label.
struct Judgement {
  std::string anchors[AnchorCount];
  std::string program;
  std::string compared[AnchorCount];
  std::string goal;
  bool met;
};

void PrintRow(std::string_view label, const Judgement& judged, std::string_view met)
{
  std::printf("%-32.*s %10s %10s %10s %10s %10s %20s  %.*s\n", static_cast<int>(label.size()), label.data(),
      judged.anchors[Bare].c_str(), judged.anchors[Plain].c_str(), judged.program.c_str(),
      judged.compared[Bare].c_str(), judged.compared[Plain].c_str(), judged.goal.c_str(), static_cast<int>(met.size()),
      met.data());
}

std::string Format(const char* format, double value, std::string_view unit = {})
{
  char number[32];
  std::snprintf(number, sizeof number, format, value);
  std::string text = number;
  if (!unit.empty())
    text.append(" ").append(unit);
  return text;
}

// A figure of the row, signed when asked.
std::string Amount(const Row& row, double value, bool withSign = false)
{
  const std::string format = (withSign ? "%+." : "%.") + std::to_string(row.decimals) + "f";
  return Format(format.c_str(), value, row.unit);
}

// The row's figure of every run.
std::vector<double> RowValues(const Row& row, const std::vector<Figures>& runs)
{
  std::vector<double> values = Values(runs, row.figure);
  return row.since.empty() ? values : Differences(std::move(values), Values(runs, row.since));
}

// Whether every run reported the row's figure.
bool Reports(const std::vector<Figures>& runs, const Row& row)
{
  return std::all_of(runs.begin(), runs.end(), [&row](const Figures& figures) {
    return figures.contains(row.figure) && (row.since.empty() || figures.contains(row.since));
  });
}

// The program's figure beside each anchor's, when the anchor reports it: as a
// ratio for times held against an anchor, otherwise as a difference.
void CompareWithAnchors(const Row& row, double program, const Measurements& measured, Judgement& judged)
{
  for (int anchor = 0; anchor < AnchorCount; ++anchor) {
    if (!Reports(measured.anchors[anchor], row))
      continue;
    const double value = Median(RowValues(row, measured.anchors[anchor]));
    judged.anchors[anchor] = Amount(row, value);
    judged.compared[anchor] =
        row.goal == Goal::TimesAnchor ? Format("x%.2f", program / value) : Amount(row, program - value, true);
  }
}

// The anchor's figure that the row's goal holds the program's against.
double GoalAnchor(const Row& row, const Measurements& measured)
{
  return Median(RowValues(row, measured.anchors[row.anchor]));
}

Judgement Judge(const Row& row, const Measurements& measured)
{
  const std::vector<double> values = RowValues(row, measured.program);
  const double program = Median(values);
  Judgement judged{{"-", "-"}, Amount(row, program), {"", ""}, "-", false};
  CompareWithAnchors(row, program, measured, judged);
  const std::string anchor = AnchorNames[row.anchor];
  switch (row.goal) {
  case Goal::TimesAnchor:
    judged.goal = Format("<= x%.2f ", row.limit) + anchor;
    judged.met = program <= GoalAnchor(row, measured) * row.limit;
    return judged;
  case Goal::PlusAnchor:
    judged.goal = anchor + Format(" +%g", row.limit, row.unit);
    judged.met = program - GoalAnchor(row, measured) <= row.limit;
    return judged;
  case Goal::Below:
    judged.goal = Format("< %.0f", row.limit, row.unit);
    judged.met = program < row.limit;
    return judged;
  case Goal::AtMost:
    judged.goal = Format("<= %.0f", row.limit, row.unit);
    judged.met = program <= row.limit;
    return judged;
  case Goal::NeverSet: {
    const auto set = std::count_if(values.begin(), values.end(), [](double value) { return value != 0; });
    judged.program = set == 0 ? "none" : "in " + std::to_string(set) + " runs";
    judged.goal = "none";
    judged.met = set == 0;
    return judged;
  }
  case Goal::None: judged.met = true; return judged;
  }
  throw std::logic_error("unknown goal");
}

int ParseRuns(int argc, char** argv)
{
  int runs = 20;
  if (argc == 1)
    return runs;
  const std::string_view count = argc == 3 ? argv[2] : "";
  const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), runs);
  if (std::string_view(argv[1]) != "--runs" || error != std::errc() || end != count.data() + count.size() || runs < 1)
    throw std::invalid_argument("usage: bench_runner [--runs N]");
  return runs;
}

std::string PlatformName()
{
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const std::string_view name = platform != nullptr ? platform : "default";
  return std::string(name.substr(0, name.find(':')));
}

}

int main(int argc, char** argv)
{
  try {
    const int runs = ParseRuns(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("Platform %s, median of %d runs each\n", PlatformName().c_str(), runs);
    const Measurements measured = Measure(runs);
    Judgement header{{"bare Qt", "plain Qt"}, "program", {"vs bare", "vs plain"}, "goal", true};
    PrintRow("figure", header, "met");
    for (const Row& row : Rows) {
      const Judgement judged = Judge(row, measured);
      PrintRow(row.label, judged, row.goal == Goal::None ? "-" : judged.met ? "yes" : "NO");
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
