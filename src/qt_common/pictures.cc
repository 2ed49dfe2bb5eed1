/*
 * Paints the pictures in code, so no image files are needed. Each picture with something on it
 * goes through Drawn, which supplies a transparent square and an antialiasing painter to a drawing
 * function. Coordinates are pixels of that fixed square, so changing a size means changing the
 * shapes with it. Pixmaps need a running QGuiApplication.
 */
#include "qt_common/pictures.h"

#include <QPainter>
#include <QPolygon>
#include <functional>

namespace ui_qt {
namespace {

// The letter is UTF-8, since one of the marks is not ASCII.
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

// A new QPixmap has undefined contents, so it is filled before anything is drawn on it.
QPixmap Blank(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// A square picture on a transparent ground, drawn with smooth edges.
QPixmap Drawn(int size, const std::function<void(QPainter&)>& draw) {
  QPixmap pixmap = Blank(size);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  draw(painter);
  // The painter must let go of the pixmap before it is handed on.
  painter.end();
  return pixmap;
}

}  // namespace

QPixmap TreePicture(int number) {
  // Numbers count from 1 and the table from 0, so 11 takes kMarks[10], the "3". Any other number,
  // such as the 0 of a category without a picture, gives an empty square of the same size. The 13
  // must stay the length of kMarks.
  if (number < 1 || number > 13) return Blank(16);
  const TreeMark& mark = kMarks[number - 1];
  return Drawn(16, [&mark](QPainter& painter) {
    painter.setBrush(mark.colour);
    painter.setPen(mark.colour.darker());
    painter.drawEllipse(1, 1, 14, 14);
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    // The pen so far was the darker outline of the disc; the letter needs its own.
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromUtf8(mark.letter));
  });
}

QPixmap ArrowPicture(bool up) {
  return Drawn(20, [up](QPainter& painter) {
    painter.setBrush(QColor(60, 60, 160));
    painter.setPen(Qt::NoPen);
    // Up has its tip at y 3 and its base at y 16; down has its base at y 4 and its tip at y 17.
    QPolygon triangle = up ? QPolygon({QPoint(10, 3), QPoint(18, 16), QPoint(2, 16)})
                           : QPolygon({QPoint(2, 4), QPoint(18, 4), QPoint(10, 17)});
    painter.drawPolygon(triangle);
  });
}

QIcon WindowIcon() {
  return QIcon(Drawn(32, [](QPainter& painter) {
    painter.setBrush(QColor(30, 60, 140));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(2, 2, 28, 28);
    painter.setPen(QPen(Qt::white, 3));
    // Without a brush the ring stays open and the disc shows through it.
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(8, 8, 12, 12);
    // The ring has its centre at 14,14 and radius 6, so 18,18 lies about on its edge, where the
    // handle starts.
    painter.drawLine(18, 18, 25, 25);
  }));
}

}  // namespace ui_qt
