/*
 * Turns a detail request into a single reply with an item's URL, description, size and date. The
 * last character of the identifier picks the source: S for the status databank, H for the system
 * information, and otherwise a numbered entry of the file collection. Each source fills the same
 * Item, so AnswerDetails alone sets the order of the fields and their escaping.
 */
#include "nimbo/responder.h"

#include "base/leading_number.h"
#include "base/text.h"
#include "databank/entries.h"
#include "databank/paths.h"
#include "messaging/console.h"
#include "messaging/urls.h"
#include "status/registry.h"
#include "status/status_databank.h"
#include "nimbo/item_fields.h"

namespace window {
namespace {

struct Item {
  std::string url, description, size, date;
};

// The length of the file at a virtual path, in decimal; empty when it cannot be measured.
std::string SizeOf(Nimbo& nimbo, const std::string& path) {
  // An empty path never reaches the file system, and a folder gives an empty size just as a
  // missing file does.
  if (path.empty()) return {};
  std::optional<platform::FileInfo> info = nimbo.pc.os.Stat(path);
  return info && !info->is_folder ? std::to_string(info->size) : std::string{};
}

// Only what the registry lists: the identifier names an application, whose program file the
// registry names.
Item RegisteredApplication(Nimbo& nimbo, std::string_view name_in) {
  std::string name(name_in);
  status::Status& st = nimbo.pc.status;
  // The queries below read st.path, so it has to be filled before the first of them.
  if (st.path.empty()) status::LocateStatusDatabank(st);
  std::string path = databank::Query(nimbo.pc.db, st.path, name + " path");
  Item item;
  item.description = databank::Query(nimbo.pc.db, st.path, name + " ID");
  item.url = messaging::ComposeUrl(status::RetrieveLocalID(st), path);
  item.size = SizeOf(nimbo, path);
  item.date = databank::Query(nimbo.pc.db, st.path, name + " last login date") + " " +
              databank::Query(nimbo.pc.db, st.path, name + " last login time");
  return item;
}

Item SystemInformation(Nimbo& nimbo, std::string_view key) {
  std::string databank = databank::Query(nimbo.pc.db, databank::kPathbook, "System Information");
  Item item;
  item.url = key;
  item.description = databank::Query(nimbo.pc.db, databank, key);
  // One "TDS" entry dates the whole databank, so the date does not depend on the key asked for.
  item.date = databank::Query(nimbo.pc.db, databank, "TDS");
  return item;
}

// Only what the local collection lists: the file is measured when its URL names this computer
// and the file exists here, and otherwise described by the stored entries.
Item CollectionEntry(Nimbo& nimbo, std::string_view number_text) {
  std::string n = text::NumberText(text::LeadingDecimal(number_text));
  // A leading blank in the number's text would give the key "FileName 7" where the collection has
  // "FileName7".
  if (n[0] == ' ') n.erase(0, 1);
  databank::Store& db = nimbo.pc.db;
  const std::string& data = nimbo.w.FileDataDatabank;
  Item item;
  item.url = databank::Query(db, data, "FileName" + n);
  item.description = databank::Query(db, data, "Describtion" + n);
  messaging::UrlRecord u = messaging::AnalyzeUrl(nimbo.pc.zelk, item.url);
  std::optional<platform::FileInfo> info;
  // Finding a file proves little yet, since a path on another computer can exist here too; the
  // test of the computer's name below decides whether it counts.
  if (!u.Path.empty()) info = nimbo.pc.os.Stat(u.Path);
  bool here = text::EqualsIgnoreCase(text::Trim(u.Computer),
                                     text::Trim(status::RetrieveLocalID(nimbo.pc.status)));
  if (info && !info->is_folder && here) {
    item.size = std::to_string(info->size);
    item.date = dates::DayMonthYear(dates::DateTimeOf(platform::LocalMomentOf(info->modified_ns)));
  } else {
    item.size = databank::Query(db, data, "Size" + n);
    item.date = databank::Query(db, data, "Modified" + n);
  }
  return item;
}

}  // namespace

void AnswerDetails(Nimbo& nimbo, std::string_view rest) {
  nimbo.w.lStats.caption = "Providing information for [" + std::string(rest) + "]...";
  nimbo.repaint();
  std::string_view trimmed = text::Trim(rest);
  // The tag is matched in either case, so "Editor-s" gives the kind 'S' and the identifier
  // "Editor". A blank request gets '\0' and falls through to the collection; a lone "S" is taken
  // as a tag with an empty identifier.
  char kind = trimmed.empty() ? '\0' : text::UpperChar(trimmed.back());
  // "<name>-S" or "<key>-H": the identifier without its two-character tag.
  std::string_view id = trimmed.substr(0, trimmed.size() >= 2 ? trimmed.size() - 2 : 0);
  Item item;
  if (kind == 'S') {
    item = RegisteredApplication(nimbo, text::Trim(id));
  } else if (kind == 'H') {
    item = SystemInformation(nimbo, text::Trim(id));
  } else {
    item = CollectionEntry(nimbo, rest);
  }
  // FileItem, which reads such a message, splits it at the first three commas and unescapes only
  // the first two fields. The order and the escaping here have to match that.
  messaging::ConsoleReply(nimbo.pc.io, "Nimbo: Item, " + EscapeItemField(item.url) + ", " +
                                           EscapeItemField(item.description) + ", " + item.size +
                                           ", " + item.date);
}

void AnswerVersion(Nimbo& nimbo) {
  messaging::ConsoleReply(nimbo.pc.io, std::string("User: ") + kProgramTitle + "\r\n");
}

// Reciever comes here for a word that it has no branch for; "!" has an empty branch there and gets
// no reply.
void AnswerUnknown(Nimbo& nimbo) {
  messaging::ConsoleReply(
      nimbo.pc.io, std::string("User: Message from Nimbo program: My version is ") + kProgramTitle);
}

}  // namespace window
