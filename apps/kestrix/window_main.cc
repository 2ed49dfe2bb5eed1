#include "window_main.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <iostream>
#include <optional>

#include "kestrix_qt/kestrix_window.h"
#include "node/computer.h"
#include "platform/stop_signals.h"

int RunWindow(int argc, char** argv, platform::Os& os, const WindowOptions& options) {
  QApplication application(argc, argv);
  application.setQuitOnLastWindowClosed(true);
  node::Computer computer(os);
  ui_qt::QtDesktop desktop;
  os.SetDesktop(desktop);
  kestrix::Kestrix kestrix(computer);
  kestrix_qt::KestrixWindow window(kestrix, desktop);
  window.Start();
  // A stop signal closes the window as the user would, also one that came while it was starting.
  std::optional<QSocketNotifier> stop;
  if (platform::StopSignalDescriptor() >= 0) {
    stop.emplace(platform::StopSignalDescriptor(), QSocketNotifier::Read);
    QObject::connect(&*stop, &QSocketNotifier::activated, &window, [&] {
      window.close();
      QApplication::quit();
    });
  }
  if (options.window_state == "6") {
    window.showMinimized();
  } else {
    // A program that starts Kestrix beside itself keeps the focus.
    if (options.window_state == "4") window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.show();
  }
  if (options.screenshot) {
    QTimer::singleShot(0, &window, [&] {
      if (!window.grab().save(QString::fromStdString(*options.screenshot))) {
        std::cerr << "kestrix: cannot save the picture to " << *options.screenshot << '\n';
      }
      window.close();
    });
  }
  return application.exec();
}
