#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>

// Where things sit on the photograph. The three zones are the spots the main
// window circles later, so every part meant for a zone stays fully inside it.
namespace layout {

inline constexpr QSize photoSize{600, 414};

inline constexpr QRectF connectorZone{0, 120, 49, 209};
inline constexpr QRectF terminalZone{560, 168, 40, 145};
inline constexpr QRectF jumperZone{225, 138, 104, 71};

// The card as cut: its left end is the bracket side, cropped by the frame.
inline constexpr QRectF boardRect{-12, 6, 608, 366};
inline constexpr QRectF fingerTab{148, 366, 150, 40};
inline constexpr qreal fingerPitch = 7.0;
inline constexpr int fingersBeforeKey = 11;
inline constexpr int fingersAfterKey = 7;

// Parts that traces run between.
inline constexpr QRectF db25Flange{3, 124, 43, 202};
inline constexpr QRectF terminalBlock{566, 172, 30, 66};
inline constexpr int terminalPositions = 3;
inline constexpr QRectF postPairs[] = {{575, 250, 14, 24}, {575, 286, 14, 24}};
inline constexpr QRectF jumperBox{228, 141, 98, 65};
inline constexpr QPointF jumperFirstPin{246, 162};
inline constexpr qreal headerPitch = 12.0;
inline constexpr int jumperHeaders = 4;
inline constexpr qreal jumperHeaderSpacing = 20.0;

struct Soic {
  QPointF centre;
  int pinsPerSide;
};

struct Qfp {
  QPointF centre;
  qreal body;
  int pinsPerSide;
};

inline constexpr Soic lineDrivers[] = {{{98, 176}, 8}, {{98, 274}, 8}};
inline constexpr Soic eeprom{{160, 112}, 4};
inline constexpr Soic watchdogTimer{{420, 56}, 4};
inline constexpr Soic schmittBuffer{{150, 56}, 7};
inline constexpr Qfp bridgeChip{{222, 302}, 60, 16};
inline constexpr Qfp controllerChip{{404, 176}, 48, 12};
inline constexpr QRectF relay{466, 180, 68, 44};
inline constexpr QPointF buzzer{506, 310};
inline constexpr QPointF transistors[] = {{470, 250}, {470, 282}};

constexpr bool inside(const QRectF& part, const QRectF& zone)
{
  return part.left() >= zone.left() && part.top() >= zone.top() && part.right() <= zone.right() &&
      part.bottom() <= zone.bottom();
}

static_assert(inside(db25Flange, connectorZone));
static_assert(inside(terminalBlock, terminalZone));
static_assert(inside(postPairs[0], terminalZone));
static_assert(inside(postPairs[1], terminalZone));
static_assert(inside(jumperBox, jumperZone));

}
