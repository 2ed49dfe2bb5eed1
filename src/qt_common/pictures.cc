#include "qt_common/pictures.h"

#include <QPainter>
#include <QPolygon>

namespace ui_qt {
namespace {

struct TreeMark {
  const char* letter;
  QColor colour;
};

// One mark per picture number: a letter on a coloured disc, so each category reads at a glance.
const TreeMark kMarks[] = {
    {"M", QColor(178, 34, 34)},  {"A", QColor(218, 112, 214)}, {"m", QColor(70, 130, 180)},
    {"D", QColor(46, 139, 87)},  {"V", QColor(255, 140, 0)},   {"S", QColor(72, 61, 139)},
    {"♪", QColor(30, 144, 255)}, {"T", QColor(105, 105, 105)}, {"H", QColor(139, 69, 19)},
    {"O", QColor(0, 128, 128)},  {"3", QColor(65, 105, 225)},  {"C", QColor(199, 21, 133)},
    {"P", QColor(34, 139, 34)},
};

}  // namespace

QPixmap TreePicture(int number) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  if (number < 1 || number > 13) return pixmap;
  const TreeMark& mark = kMarks[number - 1];
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(mark.colour);
  painter.setPen(mark.colour.darker());
  painter.drawEllipse(1, 1, 14, 14);
  QFont font = painter.font();
  font.setPixelSize(10);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromUtf8(mark.letter));
  return pixmap;
}

QPixmap ArrowPicture(bool up) {
  QPixmap pixmap(20, 20);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(60, 60, 160));
  painter.setPen(Qt::NoPen);
  QPolygon triangle = up ? QPolygon({QPoint(10, 3), QPoint(18, 16), QPoint(2, 16)})
                         : QPolygon({QPoint(2, 4), QPoint(18, 4), QPoint(10, 17)});
  painter.drawPolygon(triangle);
  return pixmap;
}

QIcon WindowIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(30, 60, 140));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(2, 2, 28, 28);
  painter.setPen(QPen(Qt::white, 3));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(8, 8, 12, 12);
  painter.drawLine(18, 18, 25, 25);
  return QIcon(pixmap);
}

}  // namespace ui_qt
