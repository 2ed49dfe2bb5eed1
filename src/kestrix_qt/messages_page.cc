#include "kestrix_qt/messages_page.h"

namespace kestrix_qt {

MessagesPage::MessagesPage(const kestrix::Kestrix& kestrix, QWidget* parent)
    : QListWidget(parent), kestrix_(kestrix) {
  setObjectName("Messages");
  setWordWrap(true);
}

void MessagesPage::Sync() {
  const std::vector<transfers::UserMessage>& list = kestrix_.messages.list;
  // Texts only come; the list grows by those at its end.
  if (count() > static_cast<int>(list.size())) clear();
  for (size_t i = static_cast<size_t>(count()); i < list.size(); ++i) {
    addItem(QString::fromLatin1(list[i].received + "  " + list[i].from + ": " + list[i].text));
  }
}

}  // namespace kestrix_qt
