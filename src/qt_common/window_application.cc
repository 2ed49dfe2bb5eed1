/*
 * Runs the Qt event loop and arranges the two ways the window closes without its user: on a stop
 * signal and after its picture is saved. Both are set up before Run and act from inside the loop.
 * A failed picture leaves its mark in status_, which Run returns.
 */
#include "qt_common/window_application.h"

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QTimer>
#include <iostream>

#include "platform/stop_signals.h"

namespace ui_qt {

// QApplication keeps the reference to argc, so the caller's variable must outlive this object.
WindowApplication::WindowApplication(int& argc, char** argv, std::string program)
    : application_(argc, argv), program_(std::move(program)) {
  application_.setQuitOnLastWindowClosed(true);
}

void WindowApplication::CloseOnStopSignal(QWidget& window) {
  // There is no descriptor when the signals are not caught or the pipe could not be made.
  if (platform::StopSignalDescriptor() < 0) return;
  stop_.emplace(platform::StopSignalDescriptor(), QSocketNotifier::Read);
  // The window is the context object, so the connection ends with it and the captured reference is
  // not used afterwards.
  QObject::connect(&*stop_, &QSocketNotifier::activated, &window, [&window] {
    window.close();
    // Closing a window that is already hidden need not end the loop, so quitting is asked for as
    // well.
    QApplication::quit();
  });
}

void WindowApplication::SavePictureThenClose(QWidget& window, const std::string& file,
                                             int delay_ms) {
  // The file name is copied because the caller's string may be gone when the timer fires.
  QTimer::singleShot(delay_ms, &window, [this, &window, file] {
    SavePicture(window, file);
    window.close();
  });
}

void WindowApplication::SavePicture(QWidget& window, const std::string& file) {
  QString path = QString::fromLocal8Bit(file);
  QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
  // A missing or unknown suffix means PNG: "shot.xyz" keeps its name but holds a PNG.
  if (!QImageWriter::supportedImageFormats().contains(format)) format = "png";
  QFile out(path);
  QString why;
  if (!out.open(QIODevice::WriteOnly)) {
    why = out.errorString();
  } else {
    QImageWriter writer(&out, format);
    if (!writer.write(window.grab().toImage())) why = writer.errorString();
  }
  if (why.isEmpty()) return;
  std::cerr << program_ << ": cannot save the picture to " << file << ": "
            << why.toLocal8Bit().toStdString() << '\n';
  status_ = 1;
}

int WindowApplication::Run() {
  int status = application_.exec();
  // The failure wins over the loop's own status, which is 0 after an ordinary close.
  return status_ != 0 ? status_ : status;
}

}  // namespace ui_qt
