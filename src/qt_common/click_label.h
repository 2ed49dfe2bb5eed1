// A label that reports what the mouse does on it: the window's links, action labels, arrows and
// the dialog's buttons are labels, as in the window they stand for.
#pragma once

#include <QLabel>

namespace ui_qt {

class ClickLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ClickLabel(QWidget* parent = nullptr);

  // A label whose text may be long (a path, a file name, a report) cuts it in the middle to the
  // width it has, so that it never widens the window; its tooltip then holds the whole text.
  void ElideInTheMiddle();
  // The text as it is drawn at the label's present width.
  QString ShownText() const;
  QSize minimumSizeHint() const override;
  // Tab reaches the label, which then shows a focus frame; Space or Enter clicks it.
  void TakeTabFocus();

 Q_SIGNALS:
  void pressed();
  void released();
  void clicked();
  void hovered();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  bool elided_ = false;
};

}  // namespace ui_qt
