// What the system needs from a desktop: modal message boxes and a way to let pending user-interface
// events run while an operation waits. The Qt window, the headless front end and tests each give
// their own; a program without a user interface gets ConsoleDesktop.
#pragma once

#include <deque>
#include <iosfwd>
#include <string>
#include <vector>

namespace platform {

enum class MessageIcon { kNone, kInformation, kWarning, kQuestion, kCritical };
enum class MessageButtons { kOk, kOkCancel, kYesNo, kYesNoCancel };
enum class MessageAnswer { kOk, kCancel, kYes, kNo };

struct MessageBox {
  std::string title;
  std::string text;
  MessageIcon icon = MessageIcon::kNone;
  MessageButtons buttons = MessageButtons::kOk;
};

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Shows the box modally and gives the button the user chose.
  virtual MessageAnswer ShowMessageBox(const MessageBox& box) = 0;
  // Lets the events that are waiting (input, due timer ticks) run once, then returns.
  virtual void ProcessPendingEvents() = 0;
  // Shows the host folder in the desktop's file manager; gives false when nothing could.
  virtual bool OpenFolder(const std::string& host_path) = 0;
};

// The answer a box gets when nobody is there to choose: OK where there is one, else No.
MessageAnswer DefaultAnswer(MessageButtons buttons);

// For programs without a window: a box is written to a stream and gets its default answer.
class ConsoleDesktop final : public Desktop {
 public:
  explicit ConsoleDesktop(std::ostream& out) : out_(out) {}
  MessageAnswer ShowMessageBox(const MessageBox& box) override;
  void ProcessPendingEvents() override {}
  // There is no file manager to ask.
  bool OpenFolder(const std::string&) override { return false; }

 private:
  std::ostream& out_;
};

// For tests and scripts: keeps every box shown and answers from a queue of planned answers,
// falling back to the default answer.
class ScriptedDesktop final : public Desktop {
 public:
  MessageAnswer ShowMessageBox(const MessageBox& box) override;
  void ProcessPendingEvents() override { ++pumped; }
  bool OpenFolder(const std::string& host_path) override {
    opened.push_back(host_path);
    return true;
  }

  std::deque<MessageAnswer> answers;
  std::vector<std::string> opened;
  std::vector<MessageBox> shown;
  int pumped = 0;
};

}  // namespace platform
