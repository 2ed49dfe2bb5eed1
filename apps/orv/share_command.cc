#include "share_command.h"

#include <ostream>
#include <stdexcept>

#include "sharing/shared_files.h"

namespace orv_tool {
namespace {

int ReportProblems(const std::vector<std::string>& problems, std::ostream& err) {
  for (const std::string& problem : problems) err << "orv: " << problem << '\n';
  return problems.empty() ? 0 : 1;
}

int Add(const std::vector<std::string>& args, Context& context, std::ostream& out,
        std::ostream& err) {
  std::vector<std::string> paths;
  std::string description;
  bool described = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--description") {
      if (i + 1 >= args.size()) throw UsageError("--description needs a TEXT", ShareUsage());
      if (described) throw UsageError("--description is given twice", ShareUsage());
      described = true;
      description = args[++i];
    } else if (args[i].starts_with("--")) {
      throw UsageError("unknown option " + args[i], ShareUsage());
    } else {
      paths.push_back(args[i]);
    }
  }
  if (paths.empty()) throw UsageError("share add needs a PATH", ShareUsage());
  sharing::AddOutcome outcome = sharing::AddShared(context.computer, paths, description);
  out << "added " << outcome.added << ", already shared " << outcome.already_shared << '\n';
  return ReportProblems(outcome.problems, err);
}

int List(Context& context, std::ostream& out, std::ostream& err) {
  sharing::SharedListing listing = sharing::InspectShared(context.computer);
  for (const sharing::SharedFile& file : listing.files) {
    out << file.number << '\t' << (file.missing ? "missing" : "here") << '\t' << file.size << '\t'
        << file.modified << '\t' << file.url << '\t' << file.description << '\n';
  }
  // What is wrong with the databank is set right by the next change; the listing itself stands.
  for (const std::string& problem : listing.problems) err << "orv: warning: " << problem << '\n';
  return 0;
}

int Remove(const std::vector<std::string>& args, Context& context, std::ostream& out) {
  if (args.empty()) throw UsageError("share remove needs a PATH or URL", ShareUsage());
  int removed = sharing::RemoveShared(context.computer, args);
  out << "removed " << removed << '\n';
  if (removed == 0) throw Failure("none of the given paths or URLs is shared");
  return 0;
}

int Describe(const std::vector<std::string>& args, Context& context) {
  if (args.size() != 2) throw UsageError("share describe takes N and TEXT", ShareUsage());
  try {
    sharing::DescribeShared(context.computer, ParseWholeNumber(args[0], "N", ShareUsage()),
                            args[1]);
  } catch (const std::out_of_range& e) {
    throw Failure(e.what());
  }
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

int RunShare(const std::vector<std::string>& args_in, Context& context, std::ostream& out,
             std::ostream& err) {
  if (args_in.empty()) throw UsageError("no share operation given", ShareUsage());
  const std::string& operation = args_in[0];
  std::vector<std::string> args(args_in.begin() + 1, args_in.end());
  auto takes_nothing = [&] {
    if (!args.empty()) throw UsageError("share " + operation + " takes no argument", ShareUsage());
  };
  if (operation == "add") return Add(args, context, out, err);
  if (operation == "remove") return Remove(args, context, out);
  if (operation == "describe") return Describe(args, context);
  if (operation == "list") {
    takes_nothing();
    return List(context, out, err);
  }
  if (operation == "rescan") {
    takes_nothing();
    sharing::RescanOutcome outcome = sharing::RescanShared(context.computer);
    out << "updated " << outcome.updated << ", missing " << outcome.missing << '\n';
    return 0;
  }
  throw UsageError("unknown share operation '" + operation + "'", ShareUsage());
}

}  // namespace orv_tool
