// Stands in for the desktop's file manager in the window tests: installed as the handler of file
// URLs, it notes the folders it was asked to open.
#pragma once

#include <QObject>
#include <QUrl>
#include <vector>

namespace testing_support {

class FolderOpener : public QObject {
  Q_OBJECT

 public:
  FolderOpener();
  ~FolderOpener() override;

  std::vector<QUrl> opened;
  Q_INVOKABLE void Open(const QUrl& url) { opened.push_back(url); }
};

}  // namespace testing_support
