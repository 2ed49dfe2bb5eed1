/*
 * Turns the words after "share" into a deferred call on this computer's shared files. PrepareShare
 * judges what can be judged from the arguments alone and throws UsageError for a mistake.
 * Otherwise it returns a lambda with its own copies of the parsed values, and the sharing module
 * is not reached until that lambda runs with a Context. Results go to `out` and single problems to
 * `err`, while an operation that comes to nothing ends in Failure.
 */
#include "share_command.h"

#include <unistd.h>

#include <ostream>
#include <stdexcept>

#include "sharing/shared_files.h"

namespace orv_tool {
namespace {

// The status hangs on the list alone: one problem gives 1 even when other paths of the same call
// were added.
int ReportProblems(const std::vector<std::string>& problems, std::ostream& err) {
  for (const std::string& problem : problems) err << "orv: " << problem << '\n';
  return problems.empty() ? 0 : 1;
}

// What `share add` was given: paths, and the description that goes with each.
struct Addition {
  std::vector<std::string> paths;
  std::string description;
};

// Options and paths may come in any order: `a.mp3 --description Live b.mp3` gives two paths, and
// "Live" is passed on for both.
Addition ParseAdd(const std::vector<std::string>& args) {
  Addition addition;
  // A flag and not a test for an empty description, because `--description ""` is accepted and
  // must still count as the first of two.
  bool described = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--description") {
      if (i + 1 >= args.size()) throw UsageError("--description needs a TEXT", ShareUsage());
      if (described) throw UsageError("--description is given twice", ShareUsage());
      described = true;
      // The index steps over the text here, so a description that begins with "--" is taken as it
      // is and never reaches the option test.
      addition.description = args[++i];
    } else if (args[i].starts_with("--")) {
      throw UsageError("unknown option " + args[i], ShareUsage());
    } else {
      addition.paths.push_back(args[i]);
    }
  }
  if (addition.paths.empty()) throw UsageError("share add needs a PATH", ShareUsage());
  return addition;
}

int Add(const Addition& addition, Context& context, std::ostream& out, std::ostream& err) {
  sharing::AddOutcome outcome =
      sharing::AddShared(context.computer, addition.paths, addition.description);
  out << "added " << outcome.added << ", already shared " << outcome.already_shared << ", skipped "
      << outcome.skipped << ", refused " << outcome.refused << '\n';
  return ReportProblems(outcome.problems, err);
}

int List(Context& context, std::ostream& out, std::ostream& err) {
  sharing::SharedListing listing = sharing::InspectShared(context.computer);
  for (const sharing::SharedFile& file : listing.files) {
    out << file.number << '\t' << (file.missing ? "missing" : "here") << '\t' << file.size << '\t'
        << file.modified << '\t' << file.url << '\t' << file.description << '\n';
  }
  // The hint is for a person; a program reading the pipe gets no line at all for an empty list.
  if (listing.files.empty() && isatty(STDOUT_FILENO) == 1) {
    out << "nothing shared yet: orv share add PATH offers files and folders\n";
  }
  // What is wrong with the databank is set right by the next change; the listing itself stands.
  for (const std::string& problem : listing.problems) err << "orv: warning: " << problem << '\n';
  return 0;
}

int Remove(const std::vector<std::string>& paths, Context& context, std::ostream& out) {
  int removed = sharing::RemoveShared(context.computer, paths);
  out << "removed " << removed << '\n';
  // Thrown after the count is printed, so `out` still shows "removed 0". Any count above zero
  // succeeds, even when some of the given paths matched nothing.
  if (removed == 0) throw Failure("none of the given paths or URLs is shared");
  return 0;
}

int Describe(int number, const std::string& description, Context& context) {
  try {
    sharing::DescribeShared(context.computer, number, description);
  } catch (const std::out_of_range& e) {
    // An unknown number becomes a Failure with the sharing module's own words; other exceptions
    // pass through unchanged.
    throw Failure(e.what());
  }
  return 0;
}

int Rescan(Context& context, std::ostream& out) {
  sharing::RescanOutcome outcome = sharing::RescanShared(context.computer);
  out << "updated " << outcome.updated << ", missing " << outcome.missing << '\n';
  return 0;
}

}  // namespace

std::string ShareUsage() {
  return "usage: orv [--prefix DIR] share add PATH... [--description TEXT]\n"
         "       orv [--prefix DIR] share remove PATH|URL...\n"
         "       orv [--prefix DIR] share list\n"
         "       orv [--prefix DIR] share rescan\n"
         "       orv [--prefix DIR] share describe N TEXT\n"
         "  (PATH: a file or a folder, with all files beneath it; a virtual path such as\n"
         "   C:\\Music or a host path. list prints NUMBER, here or missing, SIZE, MODIFIED, URL\n"
         "   and DESCRIPTION, separated by TAB)";
}

Call PrepareShare(const std::vector<std::string>& args_in) {
  if (args_in.empty()) throw UsageError("no share operation given", ShareUsage());
  const std::string& operation = args_in[0];
  std::vector<std::string> args(args_in.begin() + 1, args_in.end());
  // Holds references to locals and to `operation`, so it may run only inside this function; none
  // of the returned lambdas captures it.
  auto takes_nothing = [&] {
    if (!args.empty()) throw UsageError("share " + operation + " takes no argument", ShareUsage());
  };
  if (operation == "add") {
    // ParseAdd runs while the capture is made, so a wrong argument throws here and not when the
    // call is run.
    return [addition = ParseAdd(args)](Context& c, std::ostream& out, std::ostream& err) {
      return Add(addition, c, out, err);
    };
  }
  if (operation == "remove") {
    if (args.empty()) throw UsageError("share remove needs a PATH or URL", ShareUsage());
    return [args](Context& c, std::ostream& out, std::ostream&) { return Remove(args, c, out); };
  }
  if (operation == "describe") {
    if (args.size() != 2) throw UsageError("share describe takes N and TEXT", ShareUsage());
    // Checks the form of N alone. Whether a file has that number is found out when the call runs,
    // in Describe.
    int number = ParseWholeNumber(args[0], "N", ShareUsage());
    return [number, description = args[1]](Context& c, std::ostream&, std::ostream&) {
      return Describe(number, description, c);
    };
  }
  if (operation == "list") {
    takes_nothing();
    return [](Context& c, std::ostream& out, std::ostream& err) { return List(c, out, err); };
  }
  if (operation == "rescan") {
    takes_nothing();
    return [](Context& c, std::ostream& out, std::ostream&) { return Rescan(c, out); };
  }
  throw UsageError("unknown share operation '" + operation + "'", ShareUsage());
}

}  // namespace orv_tool
