// A label that reports what the mouse does on it: the window's links, action labels, arrows and
// the dialog's buttons are labels, as in the window they stand for.
#pragma once

#include <QLabel>

namespace ui_qt {

class ClickLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ClickLabel(QWidget* parent = nullptr);

 Q_SIGNALS:
  void pressed();
  void released();
  void clicked();
  void hovered();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
};

}  // namespace ui_qt
