/*
 * Turns the arguments of a search into a SearchRequest and runs it in a Nimbo window on a headless
 * desktop. PrepareSearch parses at once, so a UsageError comes before there is a Call to run. The
 * Call later hands the request to Search, which prints hits on `out` and the closing line on
 * `err`, so a pipe receives hits only.
 */
#include "search_command.h"

#include <ostream>

#include "base/terminal_text.h"
#include "base/text.h"
#include "nimbo_headless/hit_lines.h"
#include "nimbo_headless/terminal_search.h"
#include "sharing/categories.h"

namespace orv_tool {
namespace {

// The most a budget may be, as the settings' "Search budget" is read.
constexpr int32_t kLongestBudget = 3'600'000;

std::string CategoryList() {
  std::string list;
  for (const sharing::Category& category : sharing::kCategories) {
    list += (list.empty() ? "" : ", ") + std::string(category.caption);
  }
  return list;
}

// The caption of the tree's category named, whatever its letter case.
std::string CategoryNamed(const std::string& name) {
  for (const sharing::Category& category : sharing::kCategories) {
    if (text::EqualsIgnoreCase(category.caption, name)) return category.caption;
  }
  throw UsageError("no category '" + name + "'; the categories are " + CategoryList(),
                   SearchUsage());
}

// `json` stays outside the TerminalSearch because it changes only how hits are printed, not what
// the nodes are asked.
struct SearchRequest {
  ui_headless::TerminalSearch search;
  bool json = false;
};

SearchRequest ParseSearch(const std::vector<std::string>& args) {
  SearchRequest request;
  std::vector<std::string> texts;
  // Moves the loop's own index onto the value, so the next round starts after it. The value is
  // taken as it stands: in "--category --json" the category name is "--json", which is then
  // refused.
  auto value = [&](size_t& i) -> const std::string& {
    if (i + 1 >= args.size()) throw UsageError(args[i] + " needs a value", SearchUsage());
    return args[++i];
  };
  bool options_end = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Only two dashes make an option, so "-x" is a text. After a bare "--" everything is text:
    // "search -- --json" looks for "--json".
    if (options_end || !arg.starts_with("--")) {
      texts.push_back(arg);
    } else if (arg == "--") {
      options_end = true;
    } else if (arg == "--category") {
      request.search.category = CategoryNamed(value(i));
    } else if (arg == "--budget") {
      int32_t budget = ParseWholeNumber(value(i), "MS", SearchUsage());
      // Both ends are allowed: 1 and 3600000 pass, 0 and 3600001 do not. Without the option,
      // budget_ms keeps the value TerminalSearch gives it.
      if (budget < 1 || budget > kLongestBudget) {
        throw UsageError("MS must lie between 1 and " + std::to_string(kLongestBudget),
                         SearchUsage());
      }
      request.search.budget_ms = budget;
    } else if (arg == "--json") {
      request.json = true;
    } else {
      throw UsageError("unknown option " + arg, SearchUsage());
    }
  }
  if (texts.empty()) throw UsageError("search needs a TEXT", SearchUsage());
  // Several words are refused rather than joined: "search blue moon" counts two texts and fails.
  if (texts.size() > 1) {
    throw UsageError("search takes one TEXT, not " + std::to_string(texts.size()) +
                         " (quote a text of several words)",
                     SearchUsage());
  }
  request.search.text = texts[0];
  return request;
}

int Search(const SearchRequest& request, Context& context, std::ostream& out, std::ostream& err) {
  // The desktop is handed to the Os before the window is built, and the window is attached before
  // the search runs. Declared first, the desktop also outlives the window that was built on it.
  ui_headless::HeadlessDesktop desktop(err);
  context.computer.os.SetDesktop(desktop);
  window::Nimbo nimbo(context.computer, desktop);
  desktop.Attach(nimbo);
  ui_headless::TerminalSearchEnd end = ui_headless::RunTerminalSearch(
      nimbo, desktop, request.search, [&](const window::ResultRow& hit) {
        // Flushed at each hit, since output into a pipe would otherwise wait in the buffer until
        // it fills or the program ends.
        out << (request.json ? ui_headless::HitJson(hit) : ui_headless::HitLine(hit)) << '\n'
            << std::flush;
      });
  // The line names the nodes, as they call themselves.
  std::string said = text::TerminalText(end.line);
  // Thrown instead of printed, so the line appears once, with main's "orv: " before it. The exit
  // status is 1, as for a search without hits.
  if (!end.sent) throw Failure(said);
  err << said << '\n';
  return end.hits > 0 ? 0 : 1;
}

}  // namespace

std::string SearchUsage() {
  return "usage: orv [--prefix DIR] search [--category C] [--budget MS] [--json] TEXT\n"
         "  (asks every node of the cluster, as the Nimbo window does; C is a category of its\n"
         "   tree, ORV network when none is given; MS is how long a node may take to answer,\n"
         "   the \"Search budget\" of the settings when none is given. Each hit is printed on\n"
         "   standard output as it arrives: NODE, URL, DESCRIPTION, SIZE and MODIFIED\n"
         "   (YYYY-MM-DD) separated by TAB, a control character or a byte that is not UTF-8\n"
         "   shown as \\xHH; or with --json one object a line with the keys node, url,\n"
         "   description, size and modified, a byte that is not UTF-8 as \\udcXX, which\n"
         "   Python gives back as the byte. At the end standard error tells which nodes\n"
         "   answered and which did not. Exit status: 0 with a hit, 1 without one)";
}

Call PrepareSearch(const std::vector<std::string>& args) {
  // The request is moved into the closure, so the Call does not depend on `args` still existing
  // when it runs.
  return [request = ParseSearch(args)](Context& c, std::ostream& out, std::ostream& err) {
    return Search(request, c, out, err);
  };
}

}  // namespace orv_tool
