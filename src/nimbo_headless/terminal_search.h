// A search from a terminal. The window model, without a window, searches exactly as its [find]
// does and follows the answers in its ticks, which answer the other nodes' requests too, as the
// responder would. Each hit is handed on as its item is filed. The search ends when every node
// asked has answered and sent the details of its hits, or once the search budget has passed.
//
// The search reads this computer's inbox itself: it does not start beside an open window, nor
// beside another search from a terminal, and the responder leaves the inbox to it while it runs.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "nimbo_headless/headless_desktop.h"
#include "nimbo/nimbo.h"

namespace ui_headless {

struct TerminalSearch {
  std::string category;          // a caption of the tree; empty: none chosen
  std::string text;              // what to search for
  std::optional<int> budget_ms;  // for this search only; else the settings' "Search budget"
};

struct TerminalSearchEnd {
  bool sent = false;  // false: nothing left this computer
  int hits = 0;
  // Why nothing was sent, or the bottom line at the end: which nodes answered and which did not.
  std::string line;
};

using HitSink = std::function<void(const window::ResultRow& hit)>;

// Loads the model of the computer (nothing loaded yet) and runs the search.
TerminalSearchEnd RunTerminalSearch(window::Nimbo& nimbo, HeadlessDesktop& desktop,
                                    const TerminalSearch& search, const HitSink& on_hit);

}  // namespace ui_headless
