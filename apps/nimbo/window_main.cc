#include "window_main.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <iostream>
#include <optional>

#include "node/computer.h"
#include "platform/stop_signals.h"
#include "ui_qt/main_window.h"
#include "ui_qt/qt_desktop.h"
#include "window/collection.h"
#include "window/search.h"

int RunWindow(int argc, char** argv, platform::Os& os, const WindowOptions& options) {
  QApplication application(argc, argv);
  application.setQuitOnLastWindowClosed(true);
  node::Computer computer(os);
  ui_qt::QtDesktop desktop;
  os.SetDesktop(desktop);
  window::Nimbo nimbo(computer, desktop);
  ui_qt::MainWindow main_window(nimbo, desktop);
  main_window.Load();
  // A stop signal closes the window as the user would, also one that came while it was loading.
  std::optional<QSocketNotifier> stop;
  if (platform::StopSignalDescriptor() >= 0) {
    stop.emplace(platform::StopSignalDescriptor(), QSocketNotifier::Read);
    QObject::connect(&*stop, &QSocketNotifier::activated, &main_window, [&] {
      main_window.close();
      QApplication::quit();
    });
  }
  if (options.search && options.screenshot) {
    int node = window::TreeNodeByCaption(nimbo.w, *options.search);
    if (node >= 0) window::OnTreeClick(nimbo, node);
    window::OnFindClick(nimbo);
    main_window.Sync();
    QTimer::singleShot(options.wait_ms, &main_window, [&] {
      if (!main_window.grab().save(QString::fromStdString(*options.screenshot))) {
        std::cerr << "nimbo: cannot save the picture to " << *options.screenshot << '\n';
      }
      main_window.close();
    });
  }
  return application.exec();
}
