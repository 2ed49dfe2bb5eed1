/*
 * Answers boxes without a person: ConsoleDesktop prints and takes the default, ScriptedDesktop
 * records the box and uses up its queue first.
 */
#include "platform/desktop.h"

#include <ostream>

namespace platform {

MessageAnswer DefaultAnswer(MessageButtons buttons) {
  // kYesNoCancel falls to the second case too, so it gives kNo, not kCancel.
  return buttons == MessageButtons::kOk || buttons == MessageButtons::kOkCancel
             ? MessageAnswer::kOk
             : MessageAnswer::kNo;
}

MessageAnswer ConsoleDesktop::ShowMessageBox(const MessageBox& box) {
  out_ << box.title << ": " << box.text << '\n';
  return DefaultAnswer(box.buttons);
}

MessageAnswer ScriptedDesktop::ShowMessageBox(const MessageBox& box) {
  shown.push_back(box);
  if (answers.empty()) return DefaultAnswer(box.buttons);
  MessageAnswer answer = answers.front();
  answers.pop_front();
  return answer;
}

}  // namespace platform
