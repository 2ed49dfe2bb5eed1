/*
 * Opens the search window, carries out the options by calling the model's own click functions, and
 * then hands control to Run, whose result is the exit status.
 */
#include "window_main.h"

#include <algorithm>

#include "nimbo/collection.h"
#include "nimbo/search.h"
#include "nimbo_qt/main_window.h"
#include "node/computer.h"
#include "qt_common/qt_desktop.h"
#include "qt_common/window_application.h"

int RunWindow(int argc, char** argv, platform::Os& os, const WindowOptions& options) {
  ui_qt::WindowApplication application(argc, argv, "nimbo");
  node::Computer computer(os);
  ui_qt::QtDesktop desktop;
  os.SetDesktop(desktop);
  window::Nimbo nimbo(computer, desktop);
  ui_qt::MainWindow main_window(nimbo, desktop);
  main_window.Load();
  application.CloseOnStopSignal(main_window);
  if (options.search) {
    int node = window::TreeNodeByCaption(nimbo.w, *options.search);
    // A caption that is not found gives a negative node: the selection stays as it was, and the
    // search below runs all the same.
    if (node >= 0) window::OnTreeClick(nimbo, node);
    window::OnFindClick(nimbo);
    main_window.Sync();
  }
  if (options.screenshot) {
    // A budget of 5000 gives 6000 here, which outlasts the default wait of 3000 when a search was
    // asked for; without a search only wait_ms counts.
    int budget_passed = nimbo.w.SearchBudget + 1000;
    application.SavePictureThenClose(
        main_window, *options.screenshot,
        options.search ? std::max(options.wait_ms, budget_passed) : options.wait_ms);
  }
  return application.Run();
}
