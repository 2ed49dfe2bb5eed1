#include "db_command.h"

#include <functional>
#include <istream>
#include <map>
#include <ostream>
#include <sstream>

#include "arguments.h"
#include "databank/caches.h"
#include "databank/entries.h"
#include "databank/entry_search.h"
#include "databank/flags.h"
#include "databank/numbered_names.h"
#include "databank/serials.h"
#include "platform/file_error.h"

namespace orv_tool {
namespace {

using Args = std::vector<std::string>;

struct Operation {
  std::string arguments;  // as shown in the usage line
  std::function<void(databank::Store&, const Args&, std::ostream&, const std::string& usage)> run;
};

size_t CountArguments(const std::string& arguments) {
  std::istringstream words(arguments);
  size_t n = 0;
  for (std::string word; words >> word;) ++n;
  return n;
}

const std::map<std::string, Operation>& Operations() {
  using databank::Store;
  using std::ostream;
  static const std::map<std::string, Operation> operations = {
      {"get", {"NAME KEY", [](Store& db, const Args& a, ostream& out, auto&) {
                 out << databank::Query(db, a[1], a[2]) << '\n';
               }}},
      {"set", {"NAME KEY VALUE", [](Store& db, const Args& a, ostream&, auto&) {
                 databank::Set(db, a[1], a[2], a[3]);
               }}},
      {"rm", {"NAME KEY", [](Store& db, const Args& a, ostream&, auto&) {
                databank::RemoveEntry(db, a[1], a[2]);
              }}},
      {"next-serial", {"NAME PREFIX", [](Store& db, const Args& a, ostream& out, auto&) {
                         out << databank::NextSerial(db, a[1], a[2]) << '\n';
                       }}},
      {"append-serial", {"NAME PREFIX VALUE", [](Store& db, const Args& a, ostream&, auto&) {
                           databank::AppendSerial(db, a[1], a[2], a[3]);
                         }}},
      {"simple-add-serial",
       {"NAME PREFIX VALUE N", [](Store& db, const Args& a, ostream&, const std::string& usage) {
          databank::SimpleAddSerial(db, a[1], a[2], a[3], ParseWholeNumber(a[4], "N", usage));
        }}},
      {"find-serial", {"NAME PREFIX VALUE", [](Store& db, const Args& a, ostream& out, auto&) {
                         out << databank::FindSerial(db, a[1], a[2], a[3]) << '\n';
                       }}},
      {"find-serial-number",
       {"NAME PREFIX VALUE", [](Store& db, const Args& a, ostream& out, auto&) {
          out << databank::FindSerialNumber(db, a[1], a[2], a[3]) << '\n';
        }}},
      {"remove-serial", {"NAME PREFIX VALUE", [](Store& db, const Args& a, ostream&, auto&) {
                           databank::RemoveSerial(db, a[1], a[2], a[3]);
                         }}},
      {"remove-serial-number",
       {"NAME PREFIX N", [](Store& db, const Args& a, ostream&, const std::string& usage) {
          databank::RemoveSerialNumber(db, a[1], a[2], ParseWholeNumber(a[3], "N", usage));
        }}},
      {"remove-all-serials", {"NAME PATTERN", [](Store& db, const Args& a, ostream&, auto&) {
                                databank::RemoveAllSerials(db, a[1], a[2]);
                              }}},
      {"find-entry", {"NAME TEXT", [](Store& db, const Args& a, ostream& out, auto&) {
                        out << databank::FindEntry(db, a[1], a[2]) << '\n';
                      }}},
      {"line", {"NAME N", [](Store& db, const Args& a, ostream& out, const std::string& usage) {
                  databank::DatabankEntry entry =
                      databank::QueryByLineNumber(db, a[1], ParseWholeNumber(a[2], "N", usage));
                  if (!entry.key.empty() || !entry.value.empty()) out << entry.key << '=' << entry.value;
                  out << '\n';
                }}},
      {"line-count", {"NAME", [](Store& db, const Args& a, ostream& out, auto&) {
                        out << databank::LineCount(db, a[1]) << '\n';
                      }}},
      {"ensure", {"NAME", [](Store& db, const Args& a, ostream&, auto&) {
                    databank::EnsureDatabank(db, a[1]);
                  }}},
      {"delete", {"NAME", [](Store& db, const Args& a, ostream&, auto&) {
                    databank::DeleteDatabank(db, a[1]);
                  }}},
      {"free-name", {"FOLDER", [](Store& db, const Args& a, ostream& out, auto&) {
                       out << databank::FreeNumberedName(db, a[1]) << '\n';
                     }}},
      {"number-after-letters", {"TEXT", [](Store&, const Args& a, ostream& out, auto&) {
                                  out << databank::NumberAfterLetters(a[1]) << '\n';
                                }}},
      {"uncache", {"TEXT", [](Store& db, const Args& a, ostream&, auto&) {
                     databank::Uncache(db, a[1]);
                   }}},
      {"clear-caches", {"", [](Store& db, const Args&, ostream&, auto&) {
                          databank::ClearCaches(db);
                        }}},
  };
  return operations;
}

}  // namespace

std::string DbUsage() {
  std::string usage = "usage: orv [--prefix DIR] [--io-log] db OP ARGS...   (or: db batch)\n  OP:";
  for (const auto& [name, operation] : Operations()) {
    usage += "\n    " + name + (operation.arguments.empty() ? "" : " " + operation.arguments);
  }
  return usage;
}

void RunDbOperation(databank::Store& db, const std::vector<std::string>& args, std::ostream& out) {
  if (args.empty()) throw UsageError("no databank operation given", DbUsage());
  auto it = Operations().find(args[0]);
  if (it == Operations().end()) {
    throw UsageError("unknown databank operation '" + args[0] + "'", DbUsage());
  }
  const Operation& operation = it->second;
  std::string usage = "usage: orv db " + it->first +
                      (operation.arguments.empty() ? "" : " " + operation.arguments);
  size_t wanted = CountArguments(operation.arguments);
  if (args.size() - 1 != wanted) {
    throw UsageError(it->first + " takes " + std::to_string(wanted) + " argument" +
                         (wanted == 1 ? "" : "s") + ", not " + std::to_string(args.size() - 1),
                     usage);
  }
  operation.run(db, args, out, usage);
}

int RunDbBatch(databank::Store& db, std::istream& in, std::ostream& out, std::ostream& err) {
  int status = 0;
  int line_number = 0;
  for (std::string line; std::getline(in, line);) {
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> fields;
    for (size_t start = 0;;) {
      size_t tab = line.find('\t', start);
      fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    try {
      RunDbOperation(db, fields, out);
    } catch (const UsageError& e) {
      err << "orv: line " << line_number << ": " << e.what() << '\n' << e.usage() << '\n';
      status = 2;
    } catch (const platform::FileError& e) {
      err << "orv: line " << line_number << ": " << e.what() << '\n';
      if (status == 0) status = 1;
    }
  }
  return status;
}

}  // namespace orv_tool
