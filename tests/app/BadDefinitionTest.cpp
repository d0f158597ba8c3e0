// The program started as its entry starts it (the definition read ahead),
// with a bad definition in place of the main form's own: each one is a read
// error at start-up, or an exception reported while the program runs on. The
// definitions are the main form fuzz target's seeds, the first of them sound.

#include "app/template.h"
#include "support/MessageBoxRecorder.h"
#include "vcl/Resources.h"
#include "vcl/Streaming.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string Seed(const std::string& name)
{
  std::ifstream in(std::string(MAIN_FORM_SEEDS) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the loop until the main form has painted, or for five seconds.
void RunUntilPainted()
{
  QTimer poll;
  int polls = 500;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (MainForm->Painted() || --polls == 0)
      Application->Terminate();
  });
  poll.start(10);
  Application->Run();
}

struct Start {
  std::string readError;
  std::vector<std::string> reported;
  bool runningOn = false;
};

Start StartProgramWith(const std::string& definition)
{
  const TResourceData own = FindResource("TMAINFORM");
  RegisterResource("TMAINFORM", {reinterpret_cast<const unsigned char*>(definition.data()), definition.size()});
  Start start;
  MessageBoxRecorder boxes;
  {
    ReadComponentResAhead("TMAINFORM");
    TApplicationScope program;
    try {
      Application->CreateForm(&MainForm);
      RunUntilPainted();
      start.runningOn = MainForm->Visible() && MainForm->Painted() && Application->MainForm() == MainForm;
    } catch (const EReadError& error) {
      start.readError = error.Message();
    }
  }
  MainForm = nullptr;
  for (const MessageBoxRecorder::Box& box : boxes.boxes)
    start.reported.push_back(box.text);
  RegisterResource("TMAINFORM", own);
  return start;
}

TEST(BadDefinition, IsAReadErrorOrAnExceptionReportedWhileTheProgramRunsOn)
{
  setenv("QT_QPA_PLATFORM", "offscreen:configfile=" OFFSCREEN_CONFIG, 0);
  struct Case {
    const char* seed;
    const char* readError;
    const char* reported;
  };
  const Case cases[] = {
      {"main_form.txt", nullptr, nullptr},
      {"left_out_of_range.txt",
          "Line 30: MainForm.BoardImage1.ConnectorHighlight0.Left: 2147483647 is out of range (-32767 to 32767)",
          nullptr},
      {"main_form_inside_itself.txt",
          "Line 99: MainForm.Inner: Class TMainForm cannot be created inside its own definition", nullptr},
      {"no_supporter.txt", nullptr, "There is no setup supporter SetSup to run."},
      // Its photograph fails to decode on the worker, then in the reader.
      {"photograph_damaged.txt", "Line 28: MainForm.BoardImage1.Picture.Data: Not a JPEG image", nullptr},
      // Cut short in a scan, which the worker reads through before the hand-over.
      {"photograph_truncated.txt", "Line 28: MainForm.BoardImage1.Picture.Data: Premature end of JPEG data", nullptr},
      {"board_image_too_wide.txt", "Line 23: MainForm.BoardImage1.Width: 5000000 is out of range (0 to 5120)", nullptr},
      {"memo_height_out_of_range.txt",
          "Line 72: MainForm.ConnectorPanel.MemoHeight: 2147483647 is out of range (0 to 5120)", nullptr},
      {"help_on_show.txt", nullptr, "There is no help window to show."},
      {"technical_support_on_create.txt", nullptr, "There is no technical-support window to show."},
      // Reported as the program ends: the handler met the whole form.
      {"technical_support_on_destroy.txt", nullptr, "There is no technical-support window to show."},
      // A form that was never created runs no OnDestroy.
      {"destroy_handler_then_read_error.txt",
          "Line 38: MainForm.BoardImage1.ConnectorHighlight0: A component named ConnectorHighlight0 already exists",
          nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    const Start start = StartProgramWith(Seed(c.seed));
    if (c.readError != nullptr) {
      EXPECT_EQ(start.readError, c.readError);
      EXPECT_TRUE(start.reported.empty());
      continue;
    }
    EXPECT_EQ(start.readError, "");
    EXPECT_EQ(
        start.reported, c.reported != nullptr ? std::vector<std::string>{c.reported} : std::vector<std::string>{});
    EXPECT_TRUE(start.runningOn);
  }
}

} // namespace
