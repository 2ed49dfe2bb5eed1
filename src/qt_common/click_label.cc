/*
 * Turns mouse and key events on a label into its four signals, and draws long text cut to the
 * label's width. Once eliding is switched on, painting and the tooltip both go by ShownText, so
 * the tooltip gives the whole text exactly when the drawn one is cut. The keyboard path sends the
 * same signals as a click with the left button.
 */
#include "qt_common/click_label.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolTip>

namespace ui_qt {

// Without tracking, moves arrive only while a button is held.
ClickLabel::ClickLabel(QWidget* parent) : QLabel(parent) { setMouseTracking(true); }

void ClickLabel::ElideInTheMiddle() {
  elided_ = true;
  setWordWrap(false);
  // The minimum width has just changed meaning, so the layout must ask for the size hints again.
  updateGeometry();
}

QString ClickLabel::ShownText() const {
  if (!elided_) return text();
  return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

QSize ClickLabel::minimumSizeHint() const {
  QSize hint = QLabel::minimumSizeHint();
  if (elided_) {
    QMargins margins = contentsMargins();
    // Room for the ellipsis alone is enough, which lets a layout squeeze the label below the width
    // of its text.
    hint.setWidth(fontMetrics().horizontalAdvance("…") + margins.left() + margins.right());
  }
  return hint;
}

void ClickLabel::TakeTabFocus() { setFocusPolicy(Qt::TabFocus); }

bool ClickLabel::event(QEvent* event) {
  // When the text fits, QLabel handles the tooltip as usual. When it is cut, the whole text comes
  // first and a tooltip set by the owner follows on the next line.
  if (event->type() == QEvent::ToolTip && elided_ && ShownText() != text()) {
    auto* help = static_cast<QHelpEvent*>(event);
    QString tip = toolTip().isEmpty() ? text() : text() + "\n" + toolTip();
    QToolTip::showText(help->globalPos(), tip, this);
    return true;
  }
  return QLabel::event(event);
}

void ClickLabel::paintEvent(QPaintEvent* event) {
  // A label that holds a pixmap is drawn by QLabel even when eliding is on, as there is no text to
  // cut.
  if (!elided_ || !pixmap().isNull()) {
    QLabel::paintEvent(event);
  } else {
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, contentsRect(),
                          QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), ShownText(), foregroundRole());
  }
  if (hasFocus()) {
    QPainter painter(this);
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
  }
}

void ClickLabel::keyPressEvent(QKeyEvent* event) {
  int key = event->key();
  if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter) {
    // Other keys go on to QLabel, so that they can still reach the parent.
    QLabel::keyPressEvent(event);
    return;
  }
  // The same order as a mouse click, so a listener to any of the three need not tell them apart.
  Q_EMIT pressed();
  Q_EMIT released();
  Q_EMIT clicked();
}

void ClickLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Q_EMIT pressed();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  Q_EMIT released();
  // The release comes to the label that took the press, even with the pointer elsewhere: dragging
  // off before letting go gives released without clicked.
  if (rect().contains(event->position().toPoint())) Q_EMIT clicked();
}

void ClickLabel::enterEvent(QEnterEvent*) { Q_EMIT hovered(); }

// Moves over a label are its own; they do not reach the window's background.
void ClickLabel::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

}  // namespace ui_qt
