#include "kestrix_qt/messages_page.h"

#include "qt_common/qt_text.h"

namespace kestrix_qt {

MessagesPage::MessagesPage(const kestrix::Kestrix& kestrix, QWidget* parent)
    : QListWidget(parent), kestrix_(kestrix) {
  setObjectName("Messages");
  setWordWrap(true);
}

void MessagesPage::Sync() {
  QStringList texts;
  for (const transfers::UserMessage& message : kestrix_.messages.list) {
    texts.push_back(ui_qt::Text(message.received + "  " + message.from + ": " + message.text));
  }
  // New texts come at the end: the ones shown stay, with the user's place among them.
  int kept = 0;
  while (kept < count() && kept < texts.size() && item(kept)->text() == texts[kept]) ++kept;
  if (kept < count()) {
    clear();
    kept = 0;
  }
  for (int i = kept; i < texts.size(); ++i) addItem(texts[i]);
}

}  // namespace kestrix_qt
