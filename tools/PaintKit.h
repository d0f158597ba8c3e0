#pragma once

#include <QColor>
#include <QFont>
#include <QGradient>
#include <QPainter>
#include <QString>

// Colours and small drawing helpers shared by every part of the board.
namespace kit {

inline constexpr QColor solderMask{24, 90, 52};
inline constexpr QColor maskOverCopper{50, 128, 70};
inline constexpr QColor silkscreen{232, 236, 226};
inline constexpr QColor gold{214, 172, 78};
inline constexpr QColor tin{196, 198, 196};
inline constexpr QColor nickel{178, 182, 186};
inline constexpr QColor epoxyBlack{34, 34, 37};
inline constexpr QColor chipMarking{150, 150, 146};

QColor mix(const QColor& a, const QColor& b, qreal t);

// A lit metal or plastic surface: brighter towards the top-left light.
QLinearGradient sheen(const QRectF& r, const QColor& base, Qt::Orientation across, qreal contrast);

QFont silkFont(qreal pixelSize, bool bold = false);
QFont markingFont(qreal pixelSize);

void silkText(QPainter& p, const QPointF& topLeft, const QString& text, qreal pixelSize, bool bold = false);
void silkTextCentred(QPainter& p, const QPointF& centre, const QString& text, qreal pixelSize, bool bold = false);
void silkOutline(QPainter& p, const QRectF& r, qreal radius = 0);

// A gold pin seen end-on, as on headers and posts.
void squarePin(QPainter& p, const QPointF& centre, qreal size);

}

// Parts are drawn in two layers: what is printed on the board (pads, outlines,
// designators) and the raised bodies, which cast shadows onto the board.
struct Canvas {
  QPainter& board;
  QPainter& parts;
};
