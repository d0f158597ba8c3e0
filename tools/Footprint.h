#pragma once

#include <QPointF>

// Package geometry shared by the parts that are drawn and the traces that
// run to their leads.
namespace footprint {

inline constexpr qreal leadLength = 5.0;
inline constexpr qreal soicPitch = 5.0;
inline constexpr qreal soicBodyWidth = 16.0;
inline constexpr qreal qfpCornerClearance = 4.0;

constexpr qreal qfpPitch(qreal body, int pinsPerSide)
{
  return (body - 2 * qfpCornerClearance) / (pinsPerSide - 1);
}

// Offset of lead `index` from the middle of its row.
constexpr qreal rowOffset(int index, int count, qreal pitch)
{
  return (index - (count - 1) / 2.0) * pitch;
}

// The outer end of a lead; `outward` is a unit step away from the body and
// `along` the lead's offset in its row.
constexpr QPointF leadTip(QPointF centre, qreal halfBody, QPointF outward, qreal along)
{
  const QPointF inRow = outward.x() == 0 ? QPointF(along, 0) : QPointF(0, along);
  return centre + outward * (halfBody + leadLength) + inRow;
}

}
