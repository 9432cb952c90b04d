/*
 * Paints the program's banner and emblem at run time. Both use a vertical blue-green gradient with
 * translucent amber circles, drawn by PaintBackdrop. The banner uses fixed circle positions and
 * writes the name rotated to run upward, above a wrapped subtitle. The emblem clips to a rounded
 * square and scales its circles and letter to its size. PictureOr lets a readable file replace
 * either picture.
 */
#include "app/common/productart.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "app/common/qtstrings.h"

namespace {

// The deep blue-green gradient with soft amber circles behind both pictures.
struct Circle {
  // Each circle has a centre and a radius in pixels of the picture, and alpha sets how opaque its
  // amber fill is, from 0 to 255.
  int x, y, r, alpha;
};

void PaintBackdrop(QPainter& painter, const QRect& area, std::initializer_list<Circle> circles) {
  QLinearGradient background(0, area.top(), 0, area.bottom());
  background.setColorAt(0.0, QColor(0x1E, 0x3A, 0x5F));
  background.setColorAt(1.0, QColor(0x12, 0x6E, 0x82));
  painter.fillRect(area, background);
  painter.setPen(Qt::NoPen);
  for (const Circle& c : circles) {
    painter.setBrush(QColor(0xF2, 0xB1, 0x34, c.alpha));
    painter.drawEllipse(QPoint(c.x, c.y), c.r, c.r);
  }
}

}  // namespace

QPixmap DrawProductBanner(int width, int height) {
  QPixmap picture(width, height);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  // These circle positions are fixed pixels and do not scale with width or height.
  PaintBackdrop(painter, picture.rect(),
                {{30, 60, 70, 40}, {120, 150, 45, 55}, {40, 300, 90, 30}, {130, 380, 60, 45}, {70, 470, 35, 60}});
  painter.setPen(Qt::white);
  QFont title = painter.font();
  title.setPixelSize(34);
  title.setBold(true);
  painter.setFont(title);
  painter.save();
  // The origin sits near the bottom centre, and after the -90 degree turn the text runs upward
  // from there.
  painter.translate(width / 2 + 12, height - 24);
  painter.rotate(-90);
  painter.drawText(0, 0, QStringLiteral("Trelvo"));
  painter.restore();
  QFont small = painter.font();
  small.setPixelSize(12);
  small.setBold(false);
  painter.setFont(small);
  painter.drawText(QRect(8, 16, width - 16, 60), Qt::AlignHCenter | Qt::TextWordWrap,
                   QStringLiteral("Flash Website Builder"));
  return picture;
}

QPixmap DrawProductEmblem(int size) {
  QPixmap picture(size, size);
  // The transparent fill keeps the corners outside the rounded clip see-through.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath rounded;
  // The corner radius is a sixth of the side, so a 96-pixel emblem gets 16-pixel corners.
  rounded.addRoundedRect(QRectF(picture.rect()), size / 6.0, size / 6.0);
  painter.setClipPath(rounded);
  PaintBackdrop(painter, picture.rect(),
                {{size / 5, size / 4, size / 3, 45}, {size * 4 / 5, size * 3 / 4, size / 4, 60}});
  painter.setPen(Qt::white);
  QFont letter = painter.font();
  letter.setPixelSize(size * 3 / 5);
  letter.setBold(true);
  painter.setFont(letter);
  painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("T"));
  return picture;
}

QPixmap PictureOr(const std::filesystem::path& file, const QPixmap& builtIn) {
  if (file.empty()) return builtIn;
  const QPixmap picture(QPathStr(file));
  return picture.isNull() ? builtIn : picture;
}
