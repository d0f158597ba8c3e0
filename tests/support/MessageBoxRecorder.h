/*
 * Routes message boxes through a hook that stores each call and returns a preset answer, so a test
 * can read the boxes afterwards.
 */
#pragma once

#include "vcl/Dialogs.h"

#include <string>
#include <vector>

// Answers message boxes while it lives and remembers what they said.
class MessageBoxRecorder {
public:
  struct Box {
    std::string text;
    std::string caption;
    unsigned flags;
  };

  explicit MessageBoxRecorder(int answer = IDOK) : answer_(answer)
  {
    // The hook captures this, so the object must stay where it was built; hence no copying.
    SetMessageBoxHook([this](const std::string& text, const std::string& caption, unsigned flags) {
      boxes.push_back({text, caption, flags});
      return answer_;
    });
  }
  ~MessageBoxRecorder() { SetMessageBoxHook({}); }
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

  void SetAnswer(int answer) { answer_ = answer; }
  std::vector<Box> boxes;

private:
  int answer_;
};
