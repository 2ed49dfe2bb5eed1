#include "kestrix/messages.h"

namespace kestrix {

void RefreshMessages(Kestrix& kestrix) {
  TakeMessages(kestrix, transfers::UserMessages(kestrix.pc));
}

void TakeMessages(Kestrix& kestrix, std::vector<transfers::UserMessage> list) {
  Messages& messages = kestrix.messages;
  messages.list = std::move(list);
  for (const transfers::UserMessage& message : messages.list) {
    bool fresh =
        messages.seen.insert(message.from + '\n' + message.received + '\n' + message.text).second;
    // Texts that were there before the first look are listed, not told again.
    if (fresh && messages.looked) {
      kestrix.notices.push_back({"Message from " + message.from, message.text});
    }
  }
  messages.looked = true;
}

}  // namespace kestrix
