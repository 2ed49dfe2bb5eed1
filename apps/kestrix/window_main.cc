/*
 * Builds the window program in layers, each before what rests on it: application, computer,
 * desktop, Kestrix, window. Stop signals are tied to the window before it is shown, and Run then
 * holds control until the end and gives the exit status.
 */
#include "window_main.h"

#include "kestrix_qt/kestrix_window.h"
#include "node/computer.h"
#include "qt_common/window_application.h"

int RunWindow(int argc, char** argv, platform::Os& os, const WindowOptions& options) {
  ui_qt::WindowApplication application(argc, argv, "kestrix");
  node::Computer computer(os);
  ui_qt::QtDesktop desktop;
  os.SetDesktop(desktop);
  kestrix::Kestrix kestrix(computer);
  kestrix_qt::KestrixWindow window(kestrix, desktop);
  window.Start();
  application.CloseOnStopSignal(window);
  if (options.window_state == "6") {
    window.showMinimized();
  } else {
    // A program that starts Kestrix beside itself keeps the focus.
    if (options.window_state == "4") window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.show();
  }
  if (options.screenshot) application.SavePictureThenClose(window, *options.screenshot, 0);
  return application.Run();
}
