// Linked beside the example host's own main, with three simulated cards. Once
// the help window has painted it presses Start, lets the calibration passes
// settle, and reports what the passes that follow allocate, per pass, counted
// from the start of one pass to the start of the next (so the painting the
// pass causes counts too): "pass-allocs" (calls to malloc, calloc and
// realloc, operator new's included) and "pass-bytes" (KiB asked for), then
// the same of passes that change every line, "changed-pass-allocs" and
// "changed-pass-bytes".

#include "FirstPaintProbe.h"

#include "ExampleHost/ExampleForm.h"
#include "vcl/Dialogs.h"

#include <QCoreApplication>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
}

namespace {

std::atomic<bool> counting = false;
std::atomic<long long> allocations = 0;
std::atomic<long long> bytes = 0;

void Count(std::size_t size)
{
  if (!counting.load(std::memory_order_relaxed))
    return;
  allocations.fetch_add(1, std::memory_order_relaxed);
  bytes.fetch_add(static_cast<long long>(size), std::memory_order_relaxed);
}

}

// Every allocation of the process, Qt's included, comes through here; the
// C library's own functions do the work.
extern "C" void* malloc(std::size_t size) noexcept
{
  Count(size);
  return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) noexcept
{
  Count(count * size);
  return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, std::size_t size) noexcept
{
  Count(size);
  return __libc_realloc(block, size);
}

namespace {

constexpr int SettlingPasses = 5;
constexpr int CountedPasses = 10;

// Read by the simulated driver when the setup asks for the card count.
[[maybe_unused]] const bool ThreeCards = setenv("KPXWDM_SIM_CARDS", "3", 1) == 0;

// Ends at once: the event loop that called is still running.
[[noreturn]] void Fail(const std::string& what)
{
  std::fprintf(stderr, "%s\n", what.c_str());
  std::_Exit(1);
}

// A pass that wrote no reading measured something else than the cycle.
void CheckReadings()
{
  const TStrings* lines = ExampleForm->ChannelList->Lines();
  for (int channel = 0; channel < lines->Count(); ++channel)
    if (lines->Get(channel).find("\t0x") == std::string::npos)
      Fail("channel line without a reading: " + lines->Get(channel));
}

// Reports what the passes since the last call allocated, per pass.
void ReportPasses(const std::string& prefix)
{
  counting = false;
  CheckReadings();
  Report(prefix + "-allocs", static_cast<double>(allocations.exchange(0)) / CountedPasses);
  Report(prefix + "-bytes", static_cast<double>(bytes.exchange(0)) / CountedPasses / 1024);
}

// Stands in the supporter's events before the host's own handlers. The
// simulated cards read the same at every pass; in the second counted
// phase, every other pass changes the last digit of each reading, so that
// every line changes at every pass, as on a card whose inputs move.
class PassCounter {
public:
  PassCounter(TNotifyEvent beginCalib, TCalibEvent getCalibString)
      : hostBeginCalib_(beginCalib),
        hostGetCalibString_(getCalibString)
  {}

  void BeginCalib(TObject* sender)
  {
    switch (passes_) {
    case SettlingPasses: counting = true; break;
    case SettlingPasses + CountedPasses:
      ReportPasses("pass");
      counting = true;
      break;
    case SettlingPasses + 2 * CountedPasses:
      ReportPasses("changed-pass");
      ExampleForm->SetSup->SetCalibrating(false);
      Application->Terminate();
      return;
    }
    ++passes_;
    if (hostBeginCalib_)
      hostBeginCalib_(sender);
  }

  std::string GetCalibString(TObject* sender, std::uint8_t channel, bool& itsAllBad)
  {
    std::string text = hostGetCalibString_(sender, channel, itsAllBad);
    if (Changing() && passes_ % 2 == 0 && text.ends_with(" V)"))
      text[text.size() - 4] ^= 1;
    return text;
  }

private:
  bool Changing() const { return passes_ > SettlingPasses + CountedPasses; }

  TNotifyEvent hostBeginCalib_;
  TCalibEvent hostGetCalibString_;
  int passes_ = 0;
};

bool HelpPainted()
{
  const THelpForm* help = ExampleForm != nullptr ? ExampleForm->SetSup->HelpForm() : nullptr;
  return help != nullptr && help->Painted();
}

void StartCalibration()
{
  SetMessageBoxHook([](const std::string& text, const std::string&, unsigned) -> int {
    Fail("a message box opened: " + text);
    return 0;
  });
  TSetupSupporter* supporter = ExampleForm->SetSup;
  static PassCounter counter(supporter->OnBeginCalib(), supporter->OnGetCalibString);
  supporter->StoreOnBeginCalib(TNotifyEvent(&counter, &PassCounter::BeginCalib));
  supporter->OnGetCalibString = TCalibEvent(&counter, &PassCounter::GetCalibString);
  ExampleForm->StartStopButton->Click();
}

void FollowSession()
{
  WhenPainted(HelpPainted, StartCalibration);
}

}

Q_COREAPP_STARTUP_FUNCTION(FollowSession)
