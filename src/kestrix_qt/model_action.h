// How the pages of the Kestrix window run an action of the model: the window runs it, reports a
// file-system failure in its status bar, and draws every page again afterwards.
#pragma once

#include <functional>

namespace kestrix_qt {

using RunAction = std::function<void(const std::function<void()>& action)>;

}  // namespace kestrix_qt
