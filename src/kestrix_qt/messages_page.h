// The Messages page: the texts other computers sent to the user of this one, oldest first.
#pragma once

#include <QListWidget>

#include "kestrix/kestrix.h"

namespace kestrix_qt {

class MessagesPage : public QListWidget {
  Q_OBJECT

 public:
  MessagesPage(const kestrix::Kestrix& kestrix, QWidget* parent);
  void Sync();

 private:
  const kestrix::Kestrix& kestrix_;
};

}  // namespace kestrix_qt
