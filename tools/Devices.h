/*
 * Declares the painters for the parts on the card; each takes a Canvas and a place to draw, and
 * none returns a result.
 */
#pragma once

#include "PaintKit.h"

#include <QStringList>

namespace devices {

struct Chip {
  QPointF centre;
  QString ref;
  QStringList marking;
};

enum class Passive { Resistor, Capacitor };

/* The traces work out their lead tips from body and pinsPerSide in the layout, so the same values
   belong here: 16 pins on a body of 60 stand about 3.47 apart. */
void drawQfp(Canvas& c, const Chip& chip, qreal body, int pinsPerSide);
void drawSoic(Canvas& c, const Chip& chip, int pinsPerSide, Qt::Orientation pinRows);
void drawSot23(Canvas& c, const QPointF& centre, const QString& ref);
void drawSot223(Canvas& c, const Chip& chip);
void drawChipPassive(Canvas& c, const QPointF& centre, Qt::Orientation along, Passive kind, const QString& ref);
void drawElectrolytic(Canvas& c, const QPointF& centre, qreal radius, const QString& ref);
void drawCrystal(Canvas& c, const QPointF& centre, const QString& ref);
void drawRelay(Canvas& c, const QRectF& body, const QString& ref);
void drawBuzzer(Canvas& c, const QPointF& centre, qreal radius, const QString& ref);
void drawLed(Canvas& c, const QPointF& centre, const QColor& lens, const QString& ref);
void drawSerialSticker(Canvas& c, const QRectF& r);
void drawTestPoint(Canvas& c, const QPointF& centre, const QString& ref);
void drawFiducial(Canvas& c, const QPointF& centre);

}
