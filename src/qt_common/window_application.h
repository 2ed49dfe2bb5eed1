// The Qt application under the window of nimbo or kestrix: a stop signal closes the window as the
// user would, and a picture of the window can be saved before it closes (the README's pictures).
#pragma once

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <optional>
#include <string>

namespace ui_qt {

class WindowApplication {
 public:
  WindowApplication(int& argc, char** argv, std::string program);

  // Once the window exists: a stop signal that came while it was loading closes it at once.
  void CloseOnStopSignal(QWidget& window);
  // After `delay_ms`, saves a picture of the window into the host file and closes the window.
  void SavePictureThenClose(QWidget& window, const std::string& file, int delay_ms);
  // Until the window is closed. 1 when the picture could not be saved, which is said on standard
  // error with the reason.
  int Run();

 private:
  void SavePicture(QWidget& window, const std::string& file);

  QApplication application_;
  std::string program_;
  std::optional<QSocketNotifier> stop_;
  int status_ = 0;
};

}  // namespace ui_qt
