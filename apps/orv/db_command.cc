/*
 * Holds the table of databank operations and runs them in batches. Each table entry pairs an
 * operation's argument names with a handler that calls one databank function and, where there is a
 * result, prints it as a line. RunDbBatch turns each line of context.in into an argument list and
 * gives it to PrepareFromTable, then calls what that returns. The operation's name stays in a[0],
 * so a handler's own arguments start at a[1].
 */
#include "db_command.h"

#include <istream>
#include <ostream>

#include "databank/caches.h"
#include "databank/entries.h"
#include "databank/entry_search.h"
#include "databank/flags.h"
#include "databank/numbered_names.h"
#include "databank/serials.h"
#include "platform/file_error.h"

namespace orv_tool {

// The table is built on the first call and shared by later ones, so the reference stays good while
// the program runs. Handlers index their arguments without looking at the count, so whoever calls
// one must have made sure that there are enough.
const OperationTable& DbOperations() {
  using std::ostream;
  using Usage = const std::string&;
  static const OperationTable operations = {
      {"get",
       {"NAME KEY", [](Context& c, const Args& a, ostream& out,
                       Usage) { out << databank::Query(c.db(), a[1], a[2]) << '\n'; }}},
      {"set",
       {"NAME KEY VALUE", [](Context& c, const Args& a, ostream&,
                             Usage) { databank::Set(c.db(), a[1], a[2], a[3]); }}},
      {"rm",
       {"NAME KEY", [](Context& c, const Args& a, ostream&,
                       Usage) { databank::RemoveEntry(c.db(), a[1], a[2]); }}},
      {"next-serial",
       {"NAME PREFIX", [](Context& c, const Args& a, ostream& out,
                          Usage) { out << databank::NextSerial(c.db(), a[1], a[2]) << '\n'; }}},
      {"append-serial",
       {"NAME PREFIX VALUE", [](Context& c, const Args& a, ostream&,
                                Usage) { databank::AppendSerial(c.db(), a[1], a[2], a[3]); }}},
      {"simple-add-serial",
       {"NAME PREFIX VALUE N",
        [](Context& c, const Args& a, ostream&, Usage usage) {
          // N is parsed before SimpleAddSerial is entered, so a number that is refused leaves the
          // databank as it was.
          databank::SimpleAddSerial(c.db(), a[1], a[2], a[3], ParseWholeNumber(a[4], "N", usage));
        }}},
      {"find-serial",
       {"NAME PREFIX VALUE",
        [](Context& c, const Args& a, ostream& out, Usage) {
          out << databank::FindSerial(c.db(), a[1], a[2], a[3]) << '\n';
        }}},
      {"find-serial-number",
       {"NAME PREFIX VALUE",
        [](Context& c, const Args& a, ostream& out, Usage) {
          out << databank::FindSerialNumber(c.db(), a[1], a[2], a[3]) << '\n';
        }}},
      {"remove-serial",
       {"NAME PREFIX VALUE", [](Context& c, const Args& a, ostream&,
                                Usage) { databank::RemoveSerial(c.db(), a[1], a[2], a[3]); }}},
      {"remove-serial-number",
       {"NAME PREFIX N",
        [](Context& c, const Args& a, ostream&, Usage usage) {
          databank::RemoveSerialNumber(c.db(), a[1], a[2], ParseWholeNumber(a[3], "N", usage));
        }}},
      {"remove-all-serials",
       {"NAME PATTERN", [](Context& c, const Args& a, ostream&,
                           Usage) { databank::RemoveAllSerials(c.db(), a[1], a[2]); }}},
      {"find-entry",
       {"NAME TEXT", [](Context& c, const Args& a, ostream& out,
                        Usage) { out << databank::FindEntry(c.db(), a[1], a[2]) << '\n'; }}},
      {"line",
       {"NAME N",
        [](Context& c, const Args& a, ostream& out, Usage usage) {
          databank::DatabankEntry entry =
              databank::QueryByLineNumber(c.db(), a[1], ParseWholeNumber(a[2], "N", usage));
          // An entry with neither key nor value prints as an empty line, not as "=". A key "a"
          // without a value still prints "a=", and the newline comes in either case, so a reader
          // can count on it.
          if (!entry.key.empty() || !entry.value.empty()) {
            out << entry.key << '=' << entry.value;
          }
          out << '\n';
        }}},
      {"line-count",
       {"NAME", [](Context& c, const Args& a, ostream& out,
                   Usage) { out << databank::LineCount(c.db(), a[1]) << '\n'; }}},
      {"ensure",
       {"NAME", [](Context& c, const Args& a, ostream&,
                   Usage) { databank::EnsureDatabank(c.db(), a[1]); }}},
      {"delete",
       {"NAME", [](Context& c, const Args& a, ostream&,
                   Usage) { databank::DeleteDatabank(c.db(), a[1]); }}},
      {"free-name",
       {"FOLDER", [](Context& c, const Args& a, ostream& out,
                     Usage) { out << databank::FreeNumberedName(c.db(), a[1]) << '\n'; }}},
      {"number-after-letters",
       {"TEXT", [](Context&, const Args& a, ostream& out,
                   Usage) { out << databank::NumberAfterLetters(a[1]) << '\n'; }}},
      {"uncache",
       {"TEXT",
        [](Context& c, const Args& a, ostream&, Usage) { databank::Uncache(c.db(), a[1]); }}},
      {"clear-caches",
       {"", [](Context& c, const Args&, ostream&, Usage) { databank::ClearCaches(c.db()); }}},
  };
  return operations;
}

// Runs on past a line that fails, and what earlier lines did stays done. The status is that of the
// worst failure: 0 for none, 1 for file errors alone, 2 once a line was misused. Exceptions of
// other types end the batch.
int RunDbBatch(Context& context, std::ostream& out, std::ostream& err) {
  int status = 0;
  int line_number = 0;
  for (std::string line; std::getline(context.in, line);) {
    // Counted before blank lines are skipped, so the number in a message is the line's place in
    // the input.
    ++line_number;
    // Input with CRLF line ends would otherwise carry the '\r' into the last field, such as the
    // value of a set.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    Args fields;
    // Splits at each tab and keeps empty fields, so "set", "n", "k" and a closing tab give four
    // fields, the last an empty value. Spaces stay inside a field; a tab cannot be part of one.
    for (size_t start = 0;;) {
      size_t tab = line.find('\t', start);
      fields.push_back(
          line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    try {
      // Preparing and running share one try, so a misused operation and a failing file are both
      // reported with the line's number.
      PrepareFromTable("db", DbOperations(), fields)(context, out, err);
    } catch (const UsageError& e) {
      err << "orv: line " << line_number << ": " << e.what() << '\n' << e.usage() << '\n';
      status = 2;
    } catch (const platform::FileError& e) {
      err << "orv: line " << line_number << ": " << e.shown() << '\n';
      // Leaves a 2 from an earlier line in place; a later misuse still raises a 1 to 2.
      if (status == 0) status = 1;
    }
  }
  return status;
}

}  // namespace orv_tool
