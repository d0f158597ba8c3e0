/*
 * Draws the individual components, putting pads and silkscreen on the board layer and bodies and
 * leads on the parts layer, so that only the latter stand out as raised. Parts that can be turned,
 * and those with rows of leads, are drawn around a local origin set up by PartFrame; the round
 * parts and those with one fixed orientation use board coordinates directly. Reference labels are
 * placed before a frame is opened, which keeps them upright and positioned in board coordinates.
 * Pen, brush and font carry over from one call to the next outside a frame, so drawing code sets
 * what it needs first.
 */
#include "Devices.h"

#include "Footprint.h"

#include <QFontMetricsF>
#include <QRadialGradient>
#include <QtMath>
#include <iterator>
#include <numeric>

namespace devices {
namespace {

constexpr QColor resistorBody{28, 28, 30};
constexpr QColor capacitorBody{172, 136, 92};
constexpr QColor capacitorSleeve{22, 28, 70};
constexpr QColor aluminium{212, 214, 216};
constexpr QColor relayBlue{34, 86, 170};

// Rotates the painters so that a part can be drawn in its own upright frame.
class PartFrame {
public:
  PartFrame(Canvas& c, const QPointF& centre, qreal degrees) : canvas(c)
  {
    for (QPainter* p : {&canvas.board, &canvas.parts}) {
      p->save();
      // Translation comes before rotation so that the part turns about its own centre; the other
      // way round, the centre itself would swing about the canvas origin.
      p->translate(centre);
      p->rotate(degrees);
    }
  }
  // Undoes the transform on both painters, along with pen, brush and font changes made since the
  // constructor. Saves made while the frame is open must be restored before it closes, or the
  // wrong state comes back.
  ~PartFrame()
  {
    canvas.board.restore();
    canvas.parts.restore();
  }
  // A copy would restore the painters a second time when destroyed and unbalance their state
  // stacks.
  PartFrame(const PartFrame&) = delete;
  PartFrame& operator=(const PartFrame&) = delete;

private:
  // Only a reference, so the canvas has to outlive the frame.
  Canvas& canvas;
};

// Centres the block of lines on the body, and each line on its own width. It uses the current
// transform, so the text turns with the part. An empty list draws nothing.
void drawMarking(QPainter& p, const QRectF& body, const QStringList& lines, qreal pixelSize)
{
  const QFont f = kit::markingFont(pixelSize);
  const QFontMetricsF m(f);
  p.setFont(f);
  p.setPen(kit::chipMarking);
  const qreal lineHeight = m.height() * 0.95;
  // Half the total height above the centre: three lines with a spacing of 8 start 12 units up.
  qreal top = body.center().y() - lineHeight * lines.size() / 2;
  for (const QString& line : lines) {
    // drawText takes the baseline at a point, so the ascent is added to get there from the top of
    // the line.
    p.drawText(QPointF(body.center().x() - m.horizontalAdvance(line) / 2, top + m.ascent()), line);
    top += lineHeight;
  }
}

void drawEpoxyBody(QPainter& p, const QRectF& body)
{
  p.setPen(QPen(kit::epoxyBlack.darker(160), 0.8));
  p.setBrush(kit::sheen(body, kit::epoxyBlack.lighter(130), Qt::Horizontal, 0.35));
  p.drawRoundedRect(body, 1.5, 1.5);
  p.setPen(QPen(QColor(255, 255, 255, 22), 1.2));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(body.adjusted(1.5, 1.5, -1.5, -1.5), 1, 1);
}

void drawPinOneDimple(QPainter& p, const QPointF& centre, qreal radius)
{
  p.setPen(QPen(QColor(255, 255, 255, 40), 0.6));
  p.setBrush(kit::epoxyBlack.darker(130));
  p.drawEllipse(centre, radius, radius);
}

// A row across one edge, in the part's own units. For a single lead the callers here pass a pitch
// of 0.
struct LeadRow {
  int count;
  qreal pitch;
  qreal width;
};

// Leads along one edge of an upright body, and the pads under them; `turn`
// picks the edge: 0 is the lower one.
void drawLeadRow(Canvas& c, qreal halfBody, const LeadRow& row, qreal turn)
{
  for (QPainter* p : {&c.board, &c.parts}) {
    p->save();
    // Rotates about the current origin, so the caller must already have moved that to the part's
    // centre. A turn of 90 takes the lower edge to the left, 180 to the top and 270 to the right.
    p->rotate(turn);
  }
  for (int i = 0; i < row.count; ++i) {
    const qreal x = footprint::rowOffset(i, row.count, row.pitch);
    c.board.setPen(Qt::NoPen);
    c.board.setBrush(kit::tin.darker(115));
    // The pad is 1.4 times as wide as the lead, starts one unit under the body and ends 1.5 units
    // past the lead's tip, so tin shows around the lead.
    c.board.drawRect(QRectF(x - row.width * 0.7, halfBody - 1, row.width * 1.4, footprint::leadLength + 2.5));
    const QRectF lead(x - row.width / 2, halfBody, row.width, footprint::leadLength);
    c.parts.setPen(Qt::NoPen);
    c.parts.setBrush(kit::sheen(lead, kit::tin, Qt::Vertical, 0.5));
    c.parts.drawRect(lead);
  }
  c.board.restore();
  c.parts.restore();
}

void drawPassivePads(QPainter& board, const QRectF& body)
{
  board.setPen(Qt::NoPen);
  board.setBrush(kit::tin.darker(112));
  // On a body 8 long, the pads cover -5 to -1.5 and 1.5 to 5. Only one unit at each end and 0.8
  // along the sides stay visible once the body is drawn.
  board.drawRect(QRectF(body.left() - 1, body.top() - 0.8, 3.5, body.height() + 1.6));
  board.drawRect(QRectF(body.right() - 2.5, body.top() - 0.8, 3.5, body.height() + 1.6));
}

// Covers the outer 1.8 units at both ends, so it has to run after the body has been filled.
void drawEndCaps(QPainter& p, const QRectF& body)
{
  p.setPen(Qt::NoPen);
  p.setBrush(kit::sheen(body, kit::tin, Qt::Vertical, 0.6));
  p.drawRect(QRectF(body.left(), body.top(), 1.8, body.height()));
  p.drawRect(QRectF(body.right() - 1.8, body.top(), 1.8, body.height()));
}

QRadialGradient litDisc(const QPointF& centre, qreal radius, const QColor& base)
{
  // The focal point lies up and to the left by 0.35 of the radius each way, about half a radius in
  // total. That keeps it inside the circle and puts the highlight at the upper left.
  QRadialGradient g(centre, radius, centre - QPointF(radius * 0.35, radius * 0.35));
  g.setColorAt(0.0, base.lighter(125));
  g.setColorAt(0.7, base);
  g.setColorAt(1.0, base.darker(150));
  return g;
}

void drawBarcode(QPainter& p, const QRectF& area)
{
  // Alternating bar and gap widths, starting with a bar. The number of entries is even, so the
  // last one is a gap and leaves a blank strip at the right.
  constexpr int widths[] = {2, 1, 1, 3, 1, 2, 2, 1, 3, 1, 1, 2, 1, 1, 3, 2, 1, 2, 1, 3, 1, 1, 2, 2, 1, 3, 1, 2, 1, 1};
  // Scales the pattern to fill the area whatever its width. The widths add up to 49, so an area 74
  // wide gives about 1.51 per unit.
  const qreal unit = area.width() / std::accumulate(std::begin(widths), std::end(widths), 0);
  qreal x = area.left();
  bool bar = true;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(20, 20, 20));
  for (int w : widths) {
    if (bar)
      p.drawRect(QRectF(x, area.top(), w * unit, area.height()));
    x += w * unit;
    bar = !bar;
  }
}

}

void drawQfp(Canvas& c, const Chip& chip, qreal body, int pinsPerSide)
{
  kit::silkText(c.board, chip.centre + QPointF(-body / 2 - 8, -body / 2 - 20), chip.ref, 9, true);
  PartFrame frame(c, chip.centre, 0);
  const qreal pitch = footprint::qfpPitch(body, pinsPerSide);
  // Four turns of the same lower-edge row cover all sides; the frame's origin at the body centre
  // makes this work.
  for (int side = 0; side < 4; ++side)
    drawLeadRow(c, body / 2, {pinsPerSide, pitch, pitch * 0.45}, 90 * side);
  const QRectF bodyRect(-body / 2, -body / 2, body, body);
  drawEpoxyBody(c.parts, bodyRect);
  drawPinOneDimple(c.parts, bodyRect.topLeft() + QPointF(6, 6), 2.4);
  // The size steps down for smaller bodies; a body of exactly 55 gets 6.
  drawMarking(c.parts, bodyRect, chip.marking, body > 55 ? 7 : 6);
}

void drawSoic(Canvas& c, const Chip& chip, int pinsPerSide, Qt::Orientation pinRows)
{
  constexpr qreal width = footprint::soicBodyWidth;
  const qreal length = pinsPerSide * footprint::soicPitch + 2;
  // The label is placed outside the rotated frame, so the body's length and width have to be
  // swapped by hand for vertical rows.
  const QPointF labelOffset =
      pinRows == Qt::Horizontal ? QPointF(-length / 2, -width / 2 - 18) : QPointF(-width / 2 - 4, -length / 2 - 18);
  kit::silkText(c.board, chip.centre + labelOffset, chip.ref, 9, true);

  // The body is always built with its rows running horizontally and then turned clockwise for
  // vertical ones. The dimple at the local lower left then ends up at the upper left, and the
  // marking reads downwards.
  PartFrame frame(c, chip.centre, pinRows == Qt::Horizontal ? 0 : 90);
  const LeadRow row{pinsPerSide, footprint::soicPitch, 2.2};
  drawLeadRow(c, width / 2, row, 0);
  drawLeadRow(c, width / 2, row, 180);
  const QRectF bodyRect(-length / 2, -width / 2, length, width);
  drawEpoxyBody(c.parts, bodyRect);
  drawPinOneDimple(c.parts, bodyRect.bottomLeft() + QPointF(3.5, -3.5), 1.5);
  drawMarking(c.parts, bodyRect, chip.marking, 5.5);
}

void drawSot23(Canvas& c, const QPointF& centre, const QString& ref)
{
  kit::silkText(c.board, centre + QPointF(-6, -17), ref, 7.5, true);
  PartFrame frame(c, centre, 0);
  // Two leads below and one above. The half body of 3.5 must match the 7-high body drawn next, or
  // the leads would detach from it or slip under it.
  drawLeadRow(c, 3.5, {2, 7.5, 2.2}, 0);
  drawLeadRow(c, 3.5, {1, 0, 2.2}, 180);
  drawEpoxyBody(c.parts, QRectF(-6, -3.5, 12, 7));
}

// The regulator: three leads below, the wide heat tab above.
void drawSot223(Canvas& c, const Chip& chip)
{
  kit::silkText(c.board, chip.centre + QPointF(-14, -28), chip.ref, 9, true);
  PartFrame frame(c, chip.centre, 0);
  drawLeadRow(c, 7, {3, 9, 3}, 0);
  // The heat tab is drawn as a row with a single lead 12 wide.
  drawLeadRow(c, 7, {1, 0, 12}, 180);
  const QRectF body(-13, -7, 26, 14);
  drawEpoxyBody(c.parts, body);
  drawMarking(c.parts, body, chip.marking, 5.5);
}

void drawChipPassive(Canvas& c, const QPointF& centre, Qt::Orientation along, Passive kind, const QString& ref)
{
  // Above the part when it lies flat, to its right when it stands upright, so the label keeps
  // clear of the long axis.
  const QPointF labelAt = along == Qt::Horizontal ? centre - QPointF(0, 10) : centre + QPointF(12, 0);
  kit::silkTextCentred(c.board, labelAt, ref, 7);
  PartFrame frame(c, centre, along == Qt::Horizontal ? 0 : 90);
  const QRectF body(-4, -2.5, 8, 5);
  drawPassivePads(c.board, body);
  const QColor colour = kind == Passive::Resistor ? resistorBody : capacitorBody;
  c.parts.setPen(Qt::NoPen);
  c.parts.setBrush(kit::sheen(body, colour, Qt::Vertical, 0.4));
  c.parts.drawRect(body);
  drawEndCaps(c.parts, body);
}

void drawElectrolytic(Canvas& c, const QPointF& centre, qreal radius, const QString& ref)
{
  c.board.setPen(QPen(kit::silkscreen, 1.2));
  c.board.setBrush(Qt::NoBrush);
  // The ring lies 2.5 units outside the can, so the can on the parts layer does not cover it.
  c.board.drawEllipse(centre, radius + 2.5, radius + 2.5);
  kit::silkText(c.board, centre + QPointF(-radius - 9, -radius - 8), QStringLiteral("+"), 9, true);
  kit::silkText(c.board, centre + QPointF(radius - 2, -radius - 14), ref, 9, true);

  QPainter& p = c.parts;
  p.setPen(Qt::NoPen);
  p.setBrush(litDisc(centre, radius, capacitorSleeve));
  p.drawEllipse(centre, radius, radius);
  p.setBrush(QColor(170, 172, 186));
  // Qt measures pie angles in sixteenths of a degree, anticlockwise from three o'clock, so this
  // runs from 100 to 170 degrees, at the upper left. The top disc drawn next hides all but the
  // outer 2.5 units, leaving a curved band.
  p.drawPie(QRectF(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)), 100 * 16, 70 * 16);
  p.setPen(QPen(aluminium.darker(160), 0.8));
  p.setBrush(litDisc(centre, radius - 2.5, aluminium));
  p.drawEllipse(centre, radius - 2.5, radius - 2.5);
  p.setPen(QPen(aluminium.darker(150), 1.2));
  // Keeps the cross within the metal top: a radius of 13 gives a top of 10.5 and arms of about
  // 6.8.
  const qreal arm = (radius - 2.5) * 0.65;
  p.drawLine(centre - QPointF(arm, 0), centre + QPointF(arm, 0));
  p.drawLine(centre - QPointF(0, arm), centre + QPointF(0, arm));
}

void drawCrystal(Canvas& c, const QPointF& centre, const QString& ref)
{
  const QRectF body(centre - QPointF(17, 6), QSizeF(34, 12));
  kit::silkOutline(c.board, body.adjusted(-2, -2, 2, 2), 7);
  kit::silkText(c.board, body.topLeft() + QPointF(-2, -15), ref, 9, true);

  QPainter& p = c.parts;
  p.setPen(QPen(kit::nickel.darker(190), 0.8));
  p.setBrush(kit::sheen(body, kit::nickel.lighter(110), Qt::Vertical, 0.9));
  // A corner radius of half the 12-unit height makes the ends full semicircles; the inner
  // highlight does the same with 4 on a height of 8.
  p.drawRoundedRect(body, 6, 6);
  p.setPen(QPen(QColor(255, 255, 255, 90), 0.8));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(body.adjusted(2, 2, -2, -2), 4, 4);
  p.setFont(kit::markingFont(6));
  p.setPen(QColor(70, 70, 72));
  p.drawText(body, Qt::AlignCenter, QStringLiteral("14.7456"));
}

void drawRelay(Canvas& c, const QRectF& body, const QString& ref)
{
  kit::silkOutline(c.board, body.adjusted(-2, -2, 2, 2));
  kit::silkText(c.board, body.topLeft() + QPointF(0, -15), ref, 9, true);

  QPainter& p = c.parts;
  p.setPen(QPen(relayBlue.darker(200), 1));
  p.setBrush(kit::sheen(body, relayBlue, Qt::Horizontal, 0.5));
  p.drawRoundedRect(body, 2, 2);
  p.setPen(QPen(relayBlue.lighter(130), 0.8));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(body.adjusted(4, 4, -4, -4), 1.5, 1.5);
  p.setFont(kit::markingFont(6.5));
  p.setPen(QColor(225, 230, 240));
  // Both texts share one rectangle and differ only in vertical alignment, so they stay at opposite
  // ends if the relay's size changes.
  p.drawText(body.adjusted(6, 7, -6, -7), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("DC 5V"));
  p.drawText(body.adjusted(6, 7, -6, -7), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("1A 30VDC"));
}

void drawBuzzer(Canvas& c, const QPointF& centre, qreal radius, const QString& ref)
{
  c.board.setPen(QPen(kit::silkscreen, 1.2));
  c.board.setBrush(Qt::NoBrush);
  c.board.drawEllipse(centre, radius + 2.5, radius + 2.5);
  kit::silkText(c.board, centre + QPointF(radius - 4, -radius - 14), ref, 9, true);

  QPainter& p = c.parts;
  p.setPen(QPen(QColor(8, 8, 8), 1));
  p.setBrush(litDisc(centre, radius, QColor(38, 38, 40)));
  p.drawEllipse(centre, radius, radius);
  p.setPen(QPen(QColor(255, 255, 255, 30), 1));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(centre, radius * 0.7, radius * 0.7);
  p.setPen(QPen(QColor(60, 60, 62), 1));
  p.setBrush(QColor(4, 4, 4));
  p.drawEllipse(centre, 3.2, 3.2);
  p.setPen(QPen(QColor(80, 80, 82), 1.4));
  // Scales with the radius, while the sound hole and the arms of the plus are fixed. A radius of
  // 20 puts the plus 11 left of the centre and 9 above it.
  const QPointF plus = centre + QPointF(-radius * 0.55, -radius * 0.45);
  p.drawLine(plus - QPointF(2.5, 0), plus + QPointF(2.5, 0));
  p.drawLine(plus - QPointF(0, 2.5), plus + QPointF(0, 2.5));
}

void drawLed(Canvas& c, const QPointF& centre, const QColor& lens, const QString& ref)
{
  kit::silkTextCentred(c.board, centre - QPointF(0, 10), ref, 7);
  const QRectF body(centre - QPointF(4, 2.5), QSizeF(8, 5));
  drawPassivePads(c.board, body);
  c.parts.setPen(Qt::NoPen);
  c.parts.setBrush(QColor(226, 228, 216));
  c.parts.drawRect(body);
  c.parts.setBrush(lens);
  // Starts 2 units in from each end, just clear of the 1.8-unit end caps, so the whole lens stays
  // visible.
  c.parts.drawRect(body.adjusted(2, 0.8, -2, -0.8));
  drawEndCaps(c.parts, body);
}

// Painted wholly on the parts layer, so it hides the board print under it and is included in the
// parts' shadow.
void drawSerialSticker(Canvas& c, const QRectF& r)
{
  QPainter& p = c.parts;
  p.setPen(QPen(QColor(200, 200, 196), 0.6));
  p.setBrush(QColor(244, 244, 238));
  p.drawRoundedRect(r, 1, 1);
  // Takes half the sticker's height, leaving the rest for the number: on a sticker 34 high, the
  // bars are 17 high and start 4 below the top.
  drawBarcode(p, QRectF(r.left() + 5, r.top() + 4, r.width() - 10, r.height() * 0.5));
  p.setFont(kit::markingFont(7));
  p.setPen(QColor(30, 30, 30));
  p.drawText(r.adjusted(0, 0, 0, -2), Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("S/N 2408-0173"));
}

// Goes on the board layer alone, since it is flat metal and should not join the parts' shadow.
void drawTestPoint(Canvas& c, const QPointF& centre, const QString& ref)
{
  kit::silkText(c.board, centre + QPointF(6, -5), ref, 7);
  c.board.setPen(QPen(kit::gold.darker(140), 0.8));
  c.board.setBrush(litDisc(centre, 3.5, kit::gold));
  c.board.drawEllipse(centre, 3.5, 3.5);
}

// Optical alignment marks for the pick-and-place machine: bare copper in a
// clear ring.
void drawFiducial(Canvas& c, const QPointF& centre)
{
  c.board.setPen(Qt::NoPen);
  // The darker disc goes first and the metal dot on top of it, which leaves a ring 3.3 units wide
  // around the dot.
  c.board.setBrush(kit::solderMask.darker(115));
  c.board.drawEllipse(centre, 5.5, 5.5);
  c.board.setBrush(litDisc(centre, 2.2, kit::gold.lighter(110)));
  c.board.drawEllipse(centre, 2.2, 2.2);
}

}
