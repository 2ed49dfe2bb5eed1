#include "nimbo_headless/terminal_search.h"

#include "status/running_engine.h"
#include "platform/stop_signals.h"
#include "nimbo/collection.h"
#include "nimbo/inbox_turn.h"
#include "nimbo/search.h"
#include "nimbo/search_feedback.h"
#include "nimbo/startup.h"

namespace ui_headless {
namespace {

constexpr const char* kWindowIsOpen =
    "the Nimbo window is open on this computer: search there, or close it";

bool DetailsOutstanding(window::Window& w) {
  for (const auto& [node, asked] : w.DetailsAsked) {
    if (w.ItemsReceived[node] < asked) return true;
  }
  return false;
}

bool Over(window::Nimbo& nimbo) {
  return (window::SilentNodes(nimbo.w).empty() && !DetailsOutstanding(nimbo.w)) ||
         window::SearchBudgetPassed(nimbo);
}

// Why no search can leave this computer now; empty when one can.
std::string WhyNotSent(window::Nimbo& nimbo) {
  if (std::string why = window::WhyNothingCanBeSent(nimbo); !why.empty()) return why;
  // A window keeps waiting for an engine to be started; a terminal's search would only wait out
  // its budget. The engine's lock, not the registry that its neighbours rewrite, says whether one
  // runs.
  if (!status::FindRunningEngine(nimbo.pc.os)) return window::kNoEngine;
  return {};
}

}  // namespace

TerminalSearchEnd RunTerminalSearch(window::Nimbo& nimbo, HeadlessDesktop& desktop,
                                    const TerminalSearch& search, const HitSink& on_hit) {
  platform::Os& os = nimbo.pc.os;
  if (window::WindowOpen(os)) return {false, 0, kWindowIsOpen};
  std::string holder;
  std::optional<platform::ProcessLock> inbox = window::TakeInbox(os, holder);
  if (!inbox) {
    return {false, 0, "another search from a terminal runs on this computer (" + holder + ")"};
  }

  window::LoadWithoutWindow(nimbo);
  window::Window& w = nimbo.w;
  if (std::string why = WhyNotSent(nimbo); !why.empty()) return {false, 0, why};
  w.SearchBudget = search.budget_ms ? *search.budget_ms : window::ReadSearchBudget(nimbo);
  if (!search.category.empty()) {
    window::OnTreeClick(nimbo, window::TreeNodeByCaption(w, search.category));
  }
  w.tSearchFor.text = search.text;
  window::OnFindClick(nimbo);
  w.Reciever.interval = 1;
  w.Reciever.enabled = true;

  int reported = 0;
  auto report = [&] {
    for (; reported < w.ResultCount; ++reported) on_hit(w.Results[reported]);
  };
  while (!Over(nimbo) && !platform::StopRequested()) {
    desktop.RunFor(std::chrono::milliseconds(w.SearchBudget), [&] {
      report();
      return Over(nimbo);
    });
  }
  report();
  window::FollowSearch(nimbo);  // the line as the end left it, between two ticks as it may be
  w.Reciever.enabled = false;
  return {true, reported, w.lFeedback.caption};
}

}  // namespace ui_headless
