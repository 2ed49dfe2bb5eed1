#include "ui_qt/click_label.h"

#include <QMouseEvent>

namespace ui_qt {

ClickLabel::ClickLabel(QWidget* parent) : QLabel(parent) { setMouseTracking(true); }

void ClickLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Q_EMIT pressed();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Released comes even after the pointer was dragged off, so a pressed look can end; clicked
  // needs the pointer still inside.
  Q_EMIT released();
  if (rect().contains(event->position().toPoint())) Q_EMIT clicked();
}

void ClickLabel::enterEvent(QEnterEvent*) { Q_EMIT hovered(); }

// Moves over a label are its own; they do not reach the window's background.
void ClickLabel::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

}  // namespace ui_qt
