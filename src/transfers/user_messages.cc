/*
 * Keeps the newest received texts in a ring of numbered slots in a databank. KeepUserMessage picks
 * the slot from a running count, stores text, sender and time there, and raises the count last;
 * UserMessages works back from the same count and lists the kept texts oldest first. Text and
 * sender pass through Cut and Escape on the way in and through Unescape on the way out.
 */
#include "transfers/user_messages.h"

#include <algorithm>
#include <map>

#include "base/byte_count.h"
#include "base/text.h"
#include "databank/entries.h"
#include "databank/log_record.h"
#include "databank/paths.h"
#include "databank/swap.h"

namespace transfers {
namespace {

// A computer's name is short; a longer sender is cut as a text is.
constexpr size_t kKeptSenderBytes = 256;

// The note comes on top of the kept bytes: a sender of 300 bytes with a limit of 256 becomes its
// first 256 bytes and " [44 bytes cut]".
std::string Cut(const std::string& text, size_t keep) {
  if (text.size() <= keep) return text;
  return text.substr(0, keep) + " [" + std::to_string(text.size() - keep) + " bytes cut]";
}

// The percent sign is escaped too, so that a text containing "%41" comes back as it was and not as
// "A".
bool NeedsEscape(unsigned char c) { return c < 0x20 || c == '%'; }

// Blanks are escaped only at the two ends: " 5%" is stored as "%205%25".
std::string Escape(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The databank trims the blanks around a value.
    bool outer_blank = c == ' ' && (i == 0 || i + 1 == text.size());
    if (NeedsEscape(c) || outer_blank) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// What a hand may have put there is taken as it stands.
std::string Unescape(const std::string& stored) {
  std::string out;
  for (size_t i = 0; i < stored.size(); ++i) {
    // Two characters must follow the percent sign, and both must be digits or upper-case A to F;
    // otherwise it is kept as an ordinary character.
    int high = i + 2 < stored.size() ? HexDigit(stored[i + 1]) : -1;
    int low = i + 2 < stored.size() ? HexDigit(stored[i + 2]) : -1;
    if (stored[i] == '%' && high >= 0 && low >= 0) {
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += stored[i];
    }
  }
  return out;
}

// A count of 0 gives "Message1". After kKeptUserMessages texts the numbers start over at
// "Message1", so a new text replaces the oldest.
std::string Slot(int64_t count) {
  return "Message" + std::to_string(count % kKeptUserMessages + 1);
}

// The count of texts so far; a damaged count starts again from none.
int64_t Received(const std::string& value) { return text::ByteCount(value).value_or(0); }

}  // namespace

std::string UserMessagesDatabank(node::Computer& pc) {
  std::string path = databank::Query(pc.db, databank::kPathbook, "ORVC User messages");
  return path.empty() ? "C:\\ORV\\Engine\\User messages.dat" : path;
}

void KeepUserMessage(node::Computer& pc, const std::string& from, const std::string& text) {
  std::string name = UserMessagesDatabank(pc);
  // The slot and the count move together: a reader never sees a text under another's sender.
  platform::FolderLock turn = databank::TakeTurn(pc.db, name, databank::ResolvePath(pc.db, name),
                                                 platform::LockKind::kExclusive);
  // Read while the turn is held; otherwise two writers could see the same count and put their
  // texts into the same slot.
  int64_t count = Received(databank::Query(pc.db, name, "Received"));
  std::string slot = Slot(count);
  platform::Moment now = pc.os.Now();
  // Cutting before escaping makes the limit count the bytes of the text itself, and no escape can
  // be cut in half.
  databank::Set(pc.db, name, slot, Escape(Cut(text, kKeptTextBytes)));
  databank::Set(pc.db, name, slot + " from", Escape(Cut(from, kKeptSenderBytes)));
  databank::Set(pc.db, name, slot + " received",
                databank::DateText(now) + " " + databank::TimeText(now));
  databank::Set(pc.db, name, "Received", std::to_string(count + 1));
}

std::vector<UserMessage> UserMessages(node::Computer& pc) {
  std::map<std::string, std::string> entries = databank::PeekAll(pc.db, UserMessagesDatabank(pc));
  auto entry = [&](const std::string& key) {
    auto it = entries.find(text::Upper(key));
    return it == entries.end() ? std::string{} : it->second;
  };
  int64_t count = Received(entry("Received"));
  std::vector<UserMessage> messages;
  // Until the ring is full this starts at 0; after that it starts at the oldest text not yet
  // overwritten.
  for (int64_t k = std::max<int64_t>(0, count - kKeptUserMessages); k < count; ++k) {
    std::string slot = Slot(k);
    messages.push_back(
        {Unescape(entry(slot + " from")), Unescape(entry(slot)), entry(slot + " received")});
  }
  return messages;
}

}  // namespace transfers
