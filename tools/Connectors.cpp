/*
 * Paints the connectors and pin headers, with silkscreen going to the board layer and the solid
 * bodies to the parts layer. Each public function takes its position from the layout constants,
 * apart from the D-shaped shell, whose box is set here, and hands the detail to small helpers that
 * know only a painter and a rectangle or point. Within a layer, later shapes cover earlier ones,
 * so the helpers run from the base upwards: flange before shell before holes, header before jumper
 * cap. The helpers set pen and brush without restoring them, so each shape has to choose its own.
 */
#include "Connectors.h"

#include "Layout.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

namespace connectors {
namespace {

constexpr QColor socketInsert{24, 24, 27};
constexpr QColor terminalBlue{38, 92, 168};
constexpr QColor headerPlastic{28, 28, 30};
constexpr QColor capBlack{22, 22, 24};
constexpr QColor capBlue{30, 70, 150};

// The D-shaped shell stands vertically: the 13-hole row is on the long side.
constexpr qreal shellTaper = 9.0;
// Kept apart from layout::db25Flange, so moving the flange does not move the shell or its holes;
// the two have to be changed together.
constexpr QRectF shellBox{10, 150, 29, 150};
constexpr int longRowHoles = 13;
constexpr int shortRowHoles = 12;
constexpr qreal holePitch = 10.5;

// Keeps the left side at full height and shortens the right side by the taper at both ends. For
// the shell, 150 high with a taper of 9, the right side runs from y 159 to 291, which is 132 long.
QPolygonF trapezoid(const QRectF& box, qreal taper)
{
  return QPolygonF(
      {box.topLeft(), box.topRight() + QPointF(0, taper), box.bottomRight() - QPointF(0, taper), box.bottomLeft()});
}

void drawFlange(QPainter& p, const QRectF& r)
{
  p.setPen(QPen(kit::nickel.darker(190), 1));
  p.setBrush(kit::sheen(r, kit::nickel, Qt::Horizontal, 0.5));
  p.drawRoundedRect(r, 2.5, 2.5);
  p.setPen(QPen(QColor(255, 255, 255, 70), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(r.adjusted(2, 2, -2, -2), 1.5, 1.5);
}

void drawJackScrew(QPainter& p, const QPointF& centre)
{
  constexpr qreal radius = 7.5;
  QPolygonF hexagon;
  for (int corner = 0; corner < 6; ++corner) {
    // The 30 degree start puts corners at the top and bottom and flat sides left and right, so the
    // nut is 15 high and about 13 wide.
    const qreal angle = qDegreesToRadians(60.0 * corner + 30.0);
    hexagon << centre + QPointF(radius * qCos(angle), radius * qSin(angle));
  }
  const QRectF bounds = hexagon.boundingRect();
  p.setPen(QPen(kit::nickel.darker(220), 0.8));
  p.setBrush(kit::sheen(bounds, kit::nickel.lighter(105), Qt::Horizontal, 0.7));
  p.drawPolygon(hexagon);
  p.setBrush(QColor(30, 30, 32));
  p.setPen(QPen(kit::nickel.darker(150), 1.2));
  p.drawEllipse(centre, 3.0, 3.0);
}

void drawShell(QPainter& p)
{
  const QPolygonF outer = trapezoid(shellBox, shellTaper);
  p.setPen(QPen(kit::nickel.darker(110), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(kit::sheen(shellBox, kit::nickel.lighter(108), Qt::Horizontal, 0.8));
  p.drawPolygon(outer);
  p.setPen(QPen(kit::nickel.darker(200), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(socketInsert);
  // The insert is inset by 3 at the sides and 4 at the ends, leaving a rim of the metal drawn
  // before it. Its taper is one less, so its right side runs from y 162 to 288.
  p.drawPolygon(trapezoid(shellBox.adjusted(3, 4, -3, -4), shellTaper - 1));
}

void drawSocketHole(QPainter& p, const QPointF& centre)
{
  p.setPen(QPen(QColor(70, 70, 72), 0.8));
  p.setBrush(QColor(6, 6, 6));
  p.drawEllipse(centre, 2.8, 2.8);
  p.setPen(QPen(kit::gold.darker(160), 0.8));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(centre, 1.5, 1.5);
}

void drawSocketHoles(QPainter& p)
{
  const qreal longRowX = shellBox.left() + 9;
  const qreal shortRowX = shellBox.right() - 9;
  // Centres the long row on the shell: the middle is y 225 and twelve gaps of 10.5 span 126, so
  // the holes run from 162 to 288.
  const qreal firstY = shellBox.center().y() - holePitch * (longRowHoles - 1) / 2;
  for (int i = 0; i < longRowHoles; ++i)
    drawSocketHole(p, {longRowX, firstY + i * holePitch});
  // The short row starts half a pitch lower, which staggers it between the long row's holes. It
  // runs from y 167.25 to 282.75 and so stays centred on 225 as well.
  for (int i = 0; i < shortRowHoles; ++i)
    drawSocketHole(p, {shortRowX, firstY + holePitch / 2 + i * holePitch});
}

void drawDb25Footprint(QPainter& board)
{
  const QRectF flange = layout::db25Flange;
  kit::silkText(board, {flange.right() + 6, flange.top() - 2}, QStringLiteral("CN1"), 9, true);
  kit::silkText(board, {flange.right() + 4, shellBox.top() + 6}, QStringLiteral("1"), 7);
  kit::silkText(board, {flange.right() + 4, shellBox.bottom() - 14}, QStringLiteral("13"), 7);
}

// The slot angle is in degrees and turns clockwise on screen, because y grows downwards.
void drawScrewWell(QPainter& p, const QRectF& cell, qreal slotAngle)
{
  // The wider margin of 9 on the right leaves room for the wire entry, which takes the last 5
  // units of the cell.
  const QRectF well = cell.adjusted(2, 2, -9, -2);
  p.setPen(Qt::NoPen);
  p.setBrush(terminalBlue.darker(170));
  p.drawRoundedRect(well, 2, 2);

  const QPointF centre = well.center();
  const QRectF head(centre - QPointF(7, 7), QSizeF(14, 14));
  p.setPen(QPen(kit::tin.darker(200), 0.8));
  p.setBrush(kit::sheen(head, kit::tin, Qt::Horizontal, 0.8));
  p.drawEllipse(head);

  const QPointF along(6 * qCos(qDegreesToRadians(slotAngle)), 6 * qSin(qDegreesToRadians(slotAngle)));
  // The flat cap ends the slot exactly 6 units from the centre, inside the head's radius of 7;
  // another cap style would lengthen it.
  p.setPen(QPen(QColor(50, 50, 52), 2.2, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(centre - along, centre + along);
}

void drawWireEntry(QPainter& p, const QRectF& cell)
{
  const QRectF entry(cell.right() - 5, cell.top() + 5, 5, cell.height() - 10);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(16, 16, 18));
  p.drawRect(entry);
  p.setBrush(kit::tin.darker(130));
  p.drawRect(entry.adjusted(1.5, 2, -1, -2));
}

void drawHeaderBase(QPainter& p, const QRectF& r)
{
  p.setPen(QPen(headerPlastic.darker(150), 0.8));
  p.setBrush(kit::sheen(r, headerPlastic.lighter(140), Qt::Horizontal, 0.5));
  p.drawRect(r);
  p.setPen(QPen(QColor(0, 0, 0, 110), 0.8));
  // Draws the grooves between pins only. The bound stops one unit short of the bottom, so no
  // groove falls on the lower edge even if the repeated additions round slightly low. Three pins
  // give two grooves.
  for (qreal y = r.top() + layout::headerPitch; y < r.bottom() - 1; y += layout::headerPitch)
    p.drawLine(QPointF(r.left() + 1, y), QPointF(r.right() - 1, y));
}

// The first pin is the centre of the top cell, so the base starts half a pitch above it.
void drawVerticalHeader(QPainter& p, const QPointF& firstPin, int pins)
{
  const qreal pitch = layout::headerPitch;
  drawHeaderBase(p, QRectF(firstPin.x() - pitch / 2, firstPin.y() - pitch / 2, pitch, pitch * pins));
  for (int i = 0; i < pins; ++i)
    kit::squarePin(p, firstPin + QPointF(0, i * pitch), 3.6);
}

// A shunt seen from above: a moulded box with the open top over two pins.
void drawJumperCap(QPainter& p, const QPointF& upperPin, const QColor& colour)
{
  const qreal pitch = layout::headerPitch;
  // Spans two pin cells, with one unit to spare above and below and half a unit at each side, so
  // the header beneath is hidden.
  const QRectF cap(upperPin.x() - pitch / 2 - 0.5, upperPin.y() - pitch / 2 - 1, pitch + 1, 2 * pitch + 2);
  p.setPen(QPen(colour.darker(200), 0.8));
  p.setBrush(kit::sheen(cap, colour.lighter(150), Qt::Horizontal, 0.7));
  p.drawRoundedRect(cap, 1.5, 1.5);
  p.setPen(Qt::NoPen);
  p.setBrush(colour.darker(180));
  p.drawRoundedRect(cap.adjusted(3, 4, -3, -4), 1, 1);
  p.setBrush(QColor(255, 255, 255, 45));
  p.drawRect(QRectF(cap.left() + 1, cap.top() + 1, 2, cap.height() - 2));
}

}

void drawDb25(Canvas& c)
{
  const QRectF flange = layout::db25Flange;
  drawDb25Footprint(c.board);
  drawFlange(c.parts, flange);
  drawJackScrew(c.parts, {flange.center().x(), flange.top() + 13});
  drawJackScrew(c.parts, {flange.center().x(), flange.bottom() - 13});
  // Has to follow the flange, which would otherwise paint over the shell, and precede the holes,
  // which lie on its insert.
  drawShell(c.parts);
  drawSocketHoles(c.parts);
}

void drawScrewTerminal(Canvas& c)
{
  const QRectF body = layout::terminalBlock;
  kit::silkText(c.board, {body.left() - 26, body.bottom() - 2}, QStringLiteral("TB1"), 9, true);
  kit::silkText(c.board, {body.left() - 7, body.top() + 6}, QStringLiteral("1"), 7);

  QPainter& p = c.parts;
  p.setPen(QPen(terminalBlue.darker(200), 1));
  p.setBrush(kit::sheen(body, terminalBlue, Qt::Horizontal, 0.6));
  p.drawRoundedRect(body, 2, 2);

  const qreal cellHeight = body.height() / layout::terminalPositions;
  // Indexed by terminal position, so this needs at least layout::terminalPositions entries;
  // raising that count means adding angles here.
  constexpr qreal slotAngles[] = {20, -35, 75};
  for (int i = 0; i < layout::terminalPositions; ++i) {
    const QRectF cell(body.left(), body.top() + i * cellHeight, body.width(), cellHeight);
    drawScrewWell(p, cell, slotAngles[i]);
    drawWireEntry(p, cell);
    // Skips the first cell, whose top edge is the outline of the block itself, so lines appear
    // only between neighbours.
    if (i > 0) {
      p.setPen(QPen(terminalBlue.darker(220), 1));
      p.drawLine(cell.topLeft(), cell.topRight());
    }
  }
}

void drawPostPairs(Canvas& c)
{
  const QString names[] = {QStringLiteral("J2"), QStringLiteral("J3")};
  for (int i = 0; i < 2; ++i) {
    const QRectF base = layout::postPairs[i];
    kit::silkOutline(c.board, base.adjusted(-2, -2, 2, 2));
    kit::silkText(c.board, {base.left() - 18, base.top() + 6}, names[i], 9, true);
    // Half a pitch below the top of the base, so the header's upper edge meets the base's upper
    // edge.
    const QPointF firstPin(base.center().x(), base.top() + layout::headerPitch / 2);
    drawVerticalHeader(c.parts, firstPin, 2);
  }
}

void drawJumperBlock(Canvas& c)
{
  const QRectF box = layout::jumperBox;
  kit::silkOutline(c.board, box, 2);
  kit::silkTextCentred(c.board, {box.center().x(), box.bottom() - 8}, QStringLiteral("FACTORY USE"), 8, true);

  for (int i = 0; i < layout::jumperHeaders; ++i) {
    const QPointF firstPin = layout::jumperFirstPin + QPointF(i * layout::jumperHeaderSpacing, 0);
    kit::silkTextCentred(c.board, firstPin - QPointF(0, 14), QStringLiteral("JP%1").arg(i + 1), 7.5, true);
    c.board.setPen(Qt::NoPen);
    c.board.setBrush(kit::silkscreen);
    // The dot beside the top pin marks it as the first one; the parts layer cannot hide it, as it
    // lies 8.5 units to the left.
    c.board.drawEllipse(firstPin + QPointF(-8.5, 0), 1.3, 1.3);
    drawVerticalHeader(c.parts, firstPin, 3);
  }
  const QPointF pitchDown(0, layout::headerPitch);
  // The caps are painted after the loop so that they cover finished headers. JP1 and JP4 are
  // bridged across their upper two pins, JP3 across its lower two, and JP2 stays open. The offsets
  // assume at least four headers.
  drawJumperCap(c.parts, layout::jumperFirstPin, capBlack);
  drawJumperCap(c.parts, layout::jumperFirstPin + QPointF(2 * layout::jumperHeaderSpacing, 0) + pitchDown, capBlue);
  drawJumperCap(c.parts, layout::jumperFirstPin + QPointF(3 * layout::jumperHeaderSpacing, 0), capBlack);
}

}
