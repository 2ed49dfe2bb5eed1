#include "support/screenshots.h"

#include <QImage>
#include <QString>
#include <set>

namespace testing_support {

bool XvfbRunInstalled() { return RunProcess({"/bin/sh", "-c", "command -v xvfb-run"}).status == 0; }

ProcessResult RunUnderXvfb(const std::vector<std::string>& argv) {
  std::vector<std::string> command = {"/usr/bin/xvfb-run", "-a"};
  command.insert(command.end(), argv.begin(), argv.end());
  return RunProcess(command);
}

::testing::AssertionResult IsADrawnWindow(const std::string& path) {
  QImage image(QString::fromStdString(path));
  if (image.isNull()) return ::testing::AssertionFailure() << "no picture reads at " << path;
  // Every third pixel each way sees every widget of a window and keeps the count quick.
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 3) {
    for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
  }
  if (colours.size() <= 20) {
    return ::testing::AssertionFailure()
           << colours.size() << " colours: a blank window has a colour or two";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace testing_support
