// Starts each probe of a comparison in turn, many times on the platform the
// environment names (QT_QPA_PLATFORM), and prints the medians as a table.
//
//   bench_runner [--runs N]

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Two probes that report the same moment: the baseline a bare Qt program
// reaches, and the program's own.
struct Comparison {
  std::string_view figure;
  const char* baseline;
  const char* program;
};

constexpr Comparison Comparisons[] = {
    {"start -> board first painted", BENCH_BARE_WINDOW, BENCH_SETTINGS_STARTUP},
};

constexpr double TimeRatioGoal = 1.3;
constexpr double ExtraMemoryGoalMiB = 10;
constexpr int ProbeTimeoutMs = 30'000;

// One run of a probe, or the medians of many.
struct Sample {
  double milliseconds;
  double peakMiB;
};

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

// The environment of this process plus the start stamp the probe measures from.
std::vector<char*> ProbeEnvironment(std::string& stamp)
{
  std::vector<char*> environment;
  for (char** variable = environ; *variable != nullptr; ++variable)
    if (std::string_view(*variable).substr(0, 12) != "BENCH_T0_NS=")
      environment.push_back(*variable);
  environment.push_back(stamp.data());
  environment.push_back(nullptr);
  return environment;
}

pid_t Spawn(const char* path, int outputFd)
{
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, outputFd, STDERR_FILENO);
  char* argv[] = {const_cast<char*>(path), nullptr};
  std::string stamp = "BENCH_T0_NS=" + std::to_string(MonotonicNanoseconds());
  std::vector<char*> environment = ProbeEnvironment(stamp);
  pid_t pid = 0;
  const int error = posix_spawn(&pid, path, &actions, nullptr, argv, environment.data());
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

// The probe's report is the line that starts with "BENCH "; Qt may have
// written warnings around it.
bool ParseReport(const std::string& output, double& milliseconds)
{
  const std::string lines = "\n" + output;
  const std::size_t at = lines.find("\nBENCH ");
  if (at == std::string::npos)
    return false;
  const char* first = lines.data() + at + 7;
  return std::from_chars(first, lines.data() + lines.size(), milliseconds).ec == std::errc();
}

Sample RunProbe(const char* path)
{
  int pipeFds[2];
  Check(pipe2(pipeFds, O_CLOEXEC) == 0, "pipe");
  const pid_t pid = Spawn(path, pipeFds[1]);
  close(pipeFds[1]);
  std::string output;
  const bool ended = ReadOutput(pipeFds[0], output);
  close(pipeFds[0]);
  if (!ended)
    kill(pid, SIGKILL);
  int status = 0;
  rusage usage{};
  Check(wait4(pid, &status, 0, &usage) == pid, "wait4");
  Sample sample{0, static_cast<double>(usage.ru_maxrss) / 1024};
  if (!ended)
    throw std::runtime_error(std::string(path) + " did not end within the time limit:\n" + output);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !ParseReport(output, sample.milliseconds))
    throw std::runtime_error(std::string(path) + " failed:\n" + output);
  return sample;
}

double Median(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

Sample MediansOf(const std::vector<Sample>& samples)
{
  std::vector<double> times;
  std::vector<double> peaks;
  for (const Sample& sample : samples) {
    times.push_back(sample.milliseconds);
    peaks.push_back(sample.peakMiB);
  }
  return {Median(times), Median(peaks)};
}

// Alternates the two probes so that both share whatever else the machine is
// doing; a first round warms the file cache and is not counted.
std::pair<Sample, Sample> Measure(const Comparison& comparison, int runs)
{
  RunProbe(comparison.baseline);
  RunProbe(comparison.program);
  std::vector<Sample> baseline;
  std::vector<Sample> program;
  for (int i = 0; i < runs; ++i) {
    baseline.push_back(RunProbe(comparison.baseline));
    program.push_back(RunProbe(comparison.program));
  }
  return {MediansOf(baseline), MediansOf(program)};
}

void PrintRow(std::string_view figure, const std::string& baseline, const std::string& program,
              const std::string& comparison, const std::string& goal, std::string_view verdict)
{
  std::printf("%-30.*s %10s %10s %10s %12s  %.*s\n", static_cast<int>(figure.size()), figure.data(),
              baseline.c_str(), program.c_str(), comparison.c_str(), goal.c_str(), static_cast<int>(verdict.size()),
              verdict.data());
}

std::string_view Verdict(bool met) { return met ? "yes" : "NO"; }

std::string Format(const char* format, double value)
{
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

void PrintComparison(std::string_view figure, const Sample& baseline, const Sample& program)
{
  const double ratio = program.milliseconds / baseline.milliseconds;
  PrintRow(figure, Format("%.1f ms", baseline.milliseconds), Format("%.1f ms", program.milliseconds),
           Format("x%.2f", ratio), Format("<= x%.2f", TimeRatioGoal), Verdict(ratio <= TimeRatioGoal));
  const double extra = program.peakMiB - baseline.peakMiB;
  PrintRow("  peak memory", Format("%.1f MiB", baseline.peakMiB), Format("%.1f MiB", program.peakMiB),
           Format("%+.1f MiB", extra), Format("<= +%.0f MiB", ExtraMemoryGoalMiB),
           Verdict(extra <= ExtraMemoryGoalMiB));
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
    PrintRow("figure", "bare Qt", "program", "compared", "goal", "met");
    for (const Comparison& comparison : Comparisons) {
      const auto [baseline, program] = Measure(comparison, runs);
      PrintComparison(comparison.figure, baseline, program);
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
