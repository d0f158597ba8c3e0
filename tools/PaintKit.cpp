/*
 * Blends colours, builds gradients and fonts, and draws small text, outlines and pins with them.
 * silkTextCentred measures the text and hands over to silkText, and squarePin fills its body with
 * sheen. The drawing helpers leave their pen, brush or font set on the painter, so callers must
 * set their own before drawing on.
 */
#include "PaintKit.h"

#include <QFontMetricsF>

namespace kit {

// t = 0 gives a and t = 1 gives b; t is not clamped. Going from 24 to 168 with t = 0.35 gives
// 74.4, rounded to 74.
QColor mix(const QColor& a, const QColor& b, qreal t)
{
  auto lerp = [t](int x, int y) { return qRound(x + (y - x) * t); };
  return QColor(
      lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()), lerp(a.alpha(), b.alpha()));
}

QLinearGradient sheen(const QRectF& r, const QColor& base, Qt::Orientation across, qreal contrast)
{
  const QPointF end = across == Qt::Horizontal ? r.topRight() : r.bottomLeft();
  QLinearGradient g(r.topLeft(), end);
  g.setColorAt(0.0, base.lighter(100 + qRound(contrast * 60)));
  g.setColorAt(0.35, base.lighter(100 + qRound(contrast * 25)));
  g.setColorAt(1.0, base.darker(100 + qRound(contrast * 50)));
  return g;
}

QFont silkFont(qreal pixelSize, bool bold)
{
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setStretch(QFont::Condensed);
  // Rounds to whole pixels, 7.5 to 8, and stays at 1 or more since Qt rejects sizes of zero or
  // less.
  f.setPixelSize(qMax(1, qRound(pixelSize)));
  f.setBold(bold);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

QFont markingFont(qreal pixelSize)
{
  QFont f(QStringLiteral("DejaVu Sans Mono"));
  f.setPixelSize(qMax(1, qRound(pixelSize)));
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

void silkText(QPainter& p, const QPointF& topLeft, const QString& text, qreal pixelSize, bool bold)
{
  const QFont f = silkFont(pixelSize, bold);
  p.setFont(f);
  p.setPen(silkscreen);
  // drawText places the baseline, so the ascent moves the text down until its top meets topLeft.
  p.drawText(topLeft + QPointF(0, QFontMetricsF(f).ascent()), text);
}

void silkTextCentred(QPainter& p, const QPointF& centre, const QString& text, qreal pixelSize, bool bold)
{
  const QFontMetricsF m(silkFont(pixelSize, bold));
  const QPointF topLeft = centre - QPointF(m.horizontalAdvance(text) / 2, m.height() / 2);
  silkText(p, topLeft, text, pixelSize, bold);
}

void silkOutline(QPainter& p, const QRectF& r, qreal radius)
{
  p.setPen(QPen(silkscreen, 1.2));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(r, radius, radius);
}

void squarePin(QPainter& p, const QPointF& centre, qreal size)
{
  const QRectF r(centre.x() - size / 2, centre.y() - size / 2, size, size);
  p.setPen(QPen(gold.darker(170), 0.6));
  p.setBrush(sheen(r, gold, Qt::Horizontal, 0.6));
  p.drawRect(r);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 240, 190, 160));
  p.drawRect(QRectF(r.topLeft() + QPointF(0.6, 0.6), QSizeF(size * 0.4, size * 0.4)));
}

}
