/*
 * Paints the bare card in layers on one painter: the outline, copper and traces, edge fingers,
 * printing and holes. Chip lead ends are computed from Layout positions through Footprint
 * geometry, so moving a chip there moves its traces too. The route functions fill a Routing
 * object, which draws nothing until its paint call. drawSubstrate must come first, and drawTraces
 * before drawEdgeFingers, whose bare strip covers the lower trace ends. The notch and holes are
 * erased with CompositionMode_Clear, so later painting there would fill them again, and the
 * surface needs an alpha channel to show them as openings.
 */
#include "Pcb.h"

#include "Footprint.h"
#include "Layout.h"
#include "PaintKit.h"

#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <vector>

namespace pcb {
namespace {

constexpr QColor laminateEdge{168, 176, 120};
constexpr qreal signalWidth = 2.0;
constexpr qreal powerWidth = 5.0;
// Gap on either side of a trace: a signal cuts a band of 2.0 + 2 * 1.6 = 5.2 out of the pour.
constexpr qreal isolation = 1.6;
constexpr QColor maskOverPour{34, 108, 60};
constexpr qreal keyGap = 9.0;
constexpr qreal fingerTop = 378.0;
constexpr QPointF mountingHoles[] = {{28, 40}, {570, 40}};

// Zero counts as positive, so a route with no offset on an axis still takes its first leg right or
// down.
qreal sign(qreal v)
{
  return v < 0 ? -1.0 : 1.0;
}

// A trace as a router lays it: a straight leg, a 45° run, and a straight leg
// into the target.
QPolygonF route(const QPointF& from, const QPointF& to, Qt::Orientation firstLeg, qreal firstLegLength)
{
  QPolygonF path{from};
  QPointF at = from;
  if (firstLeg == Qt::Horizontal)
    at.rx() += sign(to.x() - from.x()) * firstLegLength;
  else
    at.ry() += sign(to.y() - from.y()) * firstLegLength;
  path << at;
  // The 45° run uses up the shorter remaining distance, so the last leg is straight. From (0, 0)
  // to (30, 10) with a horizontal first leg of 8, the path bends at (8, 0) and (18, 10).
  const QPointF rest = to - at;
  const qreal diagonal = std::min(std::abs(rest.x()), std::abs(rest.y()));
  at += QPointF(sign(rest.x()) * diagonal, sign(rest.y()) * diagonal);
  path << at << to;
  return path;
}

void drawVia(QPainter& p, const QPointF& at)
{
  p.setPen(Qt::NoPen);
  p.setBrush(kit::maskOverCopper.lighter(110));
  p.drawEllipse(at, 2.6, 2.6);
  p.setBrush(kit::solderMask.darker(170));
  p.drawEllipse(at, 1.0, 1.0);
}

struct Trace {
  QPolygonF path;
  qreal width;
  bool endsInVia;
};

// Traces are collected first so that every isolation gap in the copper pour is
// cut before any copper is laid, or a neighbour's gap would eat into a trace.
class Routing {
public:
  void add(const QPolygonF& path, qreal width = signalWidth) { traces.push_back({path, width, false}); }
  void addToVia(const QPolygonF& path) { traces.push_back({path, signalWidth, true}); }
  void paint(QPainter& p) const
  {
    for (const Trace& t : traces)
      stroke(p, t.path, kit::solderMask, t.width + 2 * isolation);
    for (const Trace& t : traces)
      stroke(p, t.path, kit::maskOverCopper, t.width);
    // Vias come after all the copper so that no trace covers their holes.
    for (const Trace& t : traces)
      if (t.endsInVia)
        drawVia(p, t.path.last());
  }

private:
  static void stroke(QPainter& p, const QPolygonF& path, const QColor& colour, qreal width)
  {
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(path);
  }

  std::vector<Trace> traces;
};

QPainterPath boardOutline()
{
  QPainterPath outline;
  outline.addRoundedRect(layout::boardRect, 6, 6);
  // The tab starts 6 above the board's lower edge, so the two shapes overlap and unite into one
  // outline; its lower corners are cut off by 3.
  QPainterPath tab;
  const QRectF t = layout::fingerTab;
  tab.addPolygon(QPolygonF({t.topLeft(), t.topRight(), t.bottomRight() + QPointF(0, -3),
      t.bottomRight() + QPointF(-3, 0), t.bottomLeft() + QPointF(3, 0), t.bottomLeft() + QPointF(0, -3)}));
  return outline.united(tab);
}

// 148 + 5 + 11 * 7 = 230, where the row before the key ends; the second row and the notch are both
// measured from here.
qreal keyLeft()
{
  return layout::fingerTab.left() + 5 + layout::fingersBeforeKey * layout::fingerPitch;
}

// Left to right: 11 centres from 156.5 to 226.5, then 7 from 242.5 to 284.5 beyond keyGap.
std::vector<qreal> fingerCentres()
{
  std::vector<qreal> centres;
  const qreal first = layout::fingerTab.left() + 5 + layout::fingerPitch / 2;
  for (int i = 0; i < layout::fingersBeforeKey; ++i)
    centres.push_back(first + i * layout::fingerPitch);
  for (int i = 0; i < layout::fingersAfterKey; ++i)
    centres.push_back(keyLeft() + keyGap + layout::fingerPitch / 2 + i * layout::fingerPitch);
  return centres;
}

// Index 0 is the leftmost lead of a top or bottom row, or the topmost of a side row. On bridgeChip
// the leads stand about 3.47 apart, with tips 30 + 5 = 35 from the centre.
QPointF qfpLead(const layout::Qfp& chip, int index, QPointF outward)
{
  const qreal pitch = footprint::qfpPitch(chip.body, chip.pinsPerSide);
  const qreal along = footprint::rowOffset(index, chip.pinsPerSide, pitch);
  return footprint::leadTip(chip.centre, chip.body / 2, outward, along);
}

// Leads of an SOIC whose rows run across (`outward` up or down) or along
// (`outward` left or right) the page, as the part is placed.
QPointF soicLead(const layout::Soic& chip, int index, QPointF outward)
{
  const qreal along = footprint::rowOffset(index, chip.pinsPerSide, footprint::soicPitch);
  return footprint::leadTip(chip.centre, footprint::soicBodyWidth / 2, outward, along);
}

void routeConnectorFanout(Routing& r)
{
  const qreal leave = layout::db25Flange.right();
  for (int chip = 0; chip < 2; ++chip) {
    const layout::Soic& driver = layout::lineDrivers[chip];
    for (int i = 0; i < driver.pinsPerSide; ++i) {
      const QPointF pin = soicLead(driver, i, {-1, 0});
      const QPointF start(leave, driver.centre.y() - 30 + i * 8.5);
      // Traces at either end of the row run straight longest, so their bends nest round the inner
      // ones: trace 0 drops from y = 146 to 158.5 after a leg of 8 + 7 * 2 = 22, trace 3 after one
      // of 16.
      const int fromOuterEnd = pin.y() < start.y() ? i : driver.pinsPerSide - 1 - i;
      r.add(route(start, pin, Qt::Horizontal, 8 + fromOuterEnd * 2));
    }
  }
}

void routeDriverToBridge(Routing& r)
{
  const layout::Soic& upper = layout::lineDrivers[0];
  const layout::Soic& lower = layout::lineDrivers[1];
  const int last = upper.pinsPerSide - 1;
  for (int i = 0; i <= last; ++i) {
    const QPointF from = soicLead(upper, i, {1, 0});
    // The order is reversed so the traces nest without crossing: the top driver lead goes to lead
    // 7, the farthest right of those used, and turns last.
    const QPointF to = qfpLead(layout::bridgeChip, last - i, {0, -1});
    r.add(route(from, to, Qt::Horizontal, to.x() - from.x() - 40));
  }
  for (int i = 0; i <= last; ++i) {
    const QPointF from = soicLead(lower, i, {1, 0});
    const QPointF to = qfpLead(layout::bridgeChip, 2 + i, {-1, 0});
    // Where traces go down, the lowest one turns first, after 16, and the highest last, after 37,
    // so none cuts across the next.
    r.add(route(from, to, Qt::Horizontal, 16 + (to.y() > from.y() ? last - i : i) * 3));
  }
}

void routeFingerFanout(Routing& r)
{
  const std::vector<qreal> centres = fingerCentres();
  const int last = static_cast<int>(centres.size()) - 1;
  for (int k = 0; k <= last; ++k) {
    const QPointF top(centres[k], fingerTop);
    // Spreads 18 fingers over 16 leads, so some share one: fingers 4 and 5 both reach lead 4.
    const int pin = qRound(k * (layout::bridgeChip.pinsPerSide - 1) / double(last));
    const QPointF to = qfpLead(layout::bridgeChip, pin, {0, 1});
    // A direct route needs enough height for its 45° run and a short straight end: 378 - 337 - 6 =
    // 35. Fingers 0, 1 and 17 lie farther off sideways and stop at a via instead.
    if (std::abs(to.x() - top.x()) < fingerTop - to.y() - 6)
      r.add(route(top, to, Qt::Vertical, 2));
    else
      r.addToVia(route(top, top + QPointF(sign(to.x() - top.x()) * 8, -16), Qt::Vertical, 6));
  }
}

void routeBridgeToController(Routing& r)
{
  for (int i = 0; i < 10; ++i) {
    const QPointF from = qfpLead(layout::bridgeChip, 3 + i, {1, 0});
    const QPointF to = qfpLead(layout::controllerChip, 1 + i, {0, 1});
    r.add(route(from, to, Qt::Horizontal, to.x() - from.x() - 30));
  }
}

void routeControllerToJumpers(Routing& r)
{
  const qreal boxRight = layout::jumperBox.right();
  for (int i = 0; i < 6; ++i) {
    const QPointF from = qfpLead(layout::controllerChip, 2 + i, {-1, 0});
    // Two columns 7 apart keep neighbouring vias clear: with only the 6 between rows, their 5.2
    // wide rings would nearly touch.
    const QPointF via(boxRight + 10 + (i % 2) * 7, layout::jumperFirstPin.y() - 6 + i * 6);
    r.addToVia(route(from, via, Qt::Horizontal, 6));
  }
}

void routeControllerToRelay(Routing& r)
{
  const QRectF relay = layout::relay;
  for (int i = 0; i < 4; ++i) {
    const QPointF from = qfpLead(layout::controllerChip, 4 + i, {1, 0});
    r.addToVia(route(from, {relay.left() - 12, relay.top() + 6 + i * 9}, Qt::Horizontal, 4));
  }
  for (int i = 0; i < 6; ++i) {
    const QPointF from = qfpLead(layout::controllerChip, 2 + i, {0, -1});
    r.addToVia(route(from, from + QPointF(-20 + i * 9, -26 - (i % 2) * 6), Qt::Vertical, 6));
  }
}

void routeRelayToTerminal(Routing& r)
{
  const QRectF block = layout::terminalBlock;
  const qreal cell = block.height() / layout::terminalPositions;
  for (int i = 0; i < layout::terminalPositions; ++i) {
    const QPointF to(block.left() + 6, block.top() + cell * (i + 0.5));
    const QPointF from(layout::relay.right() - 8, layout::relay.top() + 8 + i * 14);
    r.add(route(from, to, Qt::Horizontal, 6), powerWidth);
  }
}

void routePostTraces(Routing& r)
{
  for (const QRectF& pair : layout::postPairs) {
    // The pair is two pitches high, so its pins sit 6 and 18 below the top.
    const QPointF pin(pair.center().x(), pair.top() + layout::headerPitch / 2);
    r.add(route(pin, pin + QPointF(-70, 14), Qt::Horizontal, 40), signalWidth + 1);
    r.addToVia(route(pin + QPointF(0, layout::headerPitch), pin + QPointF(-52, 40), Qt::Horizontal, 24));
  }
}

// Pins of the small logic chips drop to vias: their nets run on inner layers.
void routeSmallChipEscapes(Routing& r)
{
  for (const layout::Soic& chip : {layout::eeprom, layout::watchdogTimer, layout::schmittBuffer})
    for (int i = 0; i < chip.pinsPerSide; ++i)
      for (qreal side : {-1.0, 1.0}) {
        const QPointF tip = soicLead(chip, i, {0, side});
        // Even leads lean left and odd ones right, by 4, 7 or 10: leads 0, 1 and 2 move by -4, 7
        // and -10.
        const qreal lean = (i % 2 ? 1 : -1) * (4 + i % 3 * 3);
        r.addToVia(route(tip, tip + QPointF(lean, side * (10 + i % 2 * 6)), Qt::Vertical, 3));
      }
}

void routeOutputs(Routing& r)
{
  const QPointF relayCoil(layout::relay.left() + 10, layout::relay.bottom() - 6);
  const QPointF q1 = layout::transistors[0];
  const QPointF q2 = layout::transistors[1];
  r.add(route(q1 - QPointF(0, 9), relayCoil, Qt::Vertical, 4), signalWidth + 1);
  r.add(route(q2 + QPointF(0, 9), layout::buzzer + QPointF(-14, 0), Qt::Vertical, 6), signalWidth + 1);
  r.addToVia(route(q1 + QPointF(-4, 9), q1 + QPointF(-22, 20), Qt::Vertical, 4));
  r.addToVia(route(q2 + QPointF(-4, -9), q2 + QPointF(-20, -16), Qt::Vertical, 2));
}

void routePowerRails(Routing& r)
{
  const qreal y = layout::boardRect.bottom() - 12;
  r.add(route({keyLeft() + 12, fingerTop}, {520, y}, Qt::Vertical, 2), powerWidth);
  r.add(QPolygonF({{20, 24}, {120, 24}, {140, 14}, {440, 14}}), powerWidth);
  // A path of a single point has no line to draw, so only the via appears.
  for (qreal x = 60; x < 560; x += 46)
    r.addToVia(QPolygonF({{x, y + 4}}));
}

// The ground plane under the mask, kept clear of the edges and the drill holes.
void drawCopperPour(QPainter& p)
{
  QPainterPath pour;
  pour.addRoundedRect(layout::boardRect.adjusted(6, 6, -6, -6), 4, 4);
  // Radius 14 leaves 4 clear around the pad of radius 10 that drillMountingHoles draws.
  for (const QPointF& hole : mountingHoles) {
    QPainterPath keepOut;
    keepOut.addEllipse(hole, 14, 14);
    pour = pour.subtracted(keepOut);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(maskOverPour);
  p.drawPath(pour);
}

void drawFingerShapes(QPainter& p, const std::vector<qreal>& centres)
{
  constexpr int shortFingers[] = {0, 16};
  for (int k = 0; k < static_cast<int>(centres.size()); ++k) {
    // Short fingers begin 6 lower and are 6 shorter, so every finger ends at y = 403.
    const bool isShort = k == shortFingers[0] || k == shortFingers[1];
    const QRectF finger(centres[k] - 2.6, fingerTop + (isShort ? 6 : 0), 5.2, 25 - (isShort ? 6 : 0));
    p.setPen(QPen(kit::gold.darker(150), 0.5));
    p.setBrush(kit::sheen(finger, kit::gold, Qt::Horizontal, 0.7));
    p.drawRoundedRect(finger, 0.8, 0.8);
  }
}

void cutKeyNotch(QPainter& p)
{
  // Spans x = 231.5 to 237.5, inside the gap between the rows, and reaches past the tab's lower
  // edge so the slot is open below.
  const QRectF notch(keyLeft() + 1.5, layout::fingerTab.top() + 18, keyGap - 3, layout::fingerTab.height());
  p.save();
  p.setCompositionMode(QPainter::CompositionMode_Clear);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawRoundedRect(notch, 1.5, 1.5);
  p.restore();
}

}

void drawSubstrate(QPainter& board)
{
  const QPainterPath outline = boardOutline();
  board.setPen(QPen(laminateEdge, 2.0));
  board.setBrush(kit::solderMask);
  board.drawPath(outline);
}

void drawTraces(QPainter& board)
{
  // The pour must lie under the routing, whose gaps are cut by painting solderMask over it.
  drawCopperPour(board);
  Routing routing;
  routePowerRails(routing);
  routeConnectorFanout(routing);
  routeDriverToBridge(routing);
  routeFingerFanout(routing);
  routeBridgeToController(routing);
  routeControllerToJumpers(routing);
  routeControllerToRelay(routing);
  routeRelayToTerminal(routing);
  routePostTraces(routing);
  routeSmallChipEscapes(routing);
  routeOutputs(routing);
  routing.paint(board);
}

void drawEdgeFingers(QPainter& board)
{
  const std::vector<qreal> centres = fingerCentres();
  const QRectF bare(layout::fingerTab.left() + 2, fingerTop - 6, layout::fingerTab.width() - 4, 35);
  board.setPen(Qt::NoPen);
  board.setBrush(kit::mix(kit::solderMask, laminateEdge, 0.35));
  board.drawRect(bare);
  // Gold stubs restore the link to the traces that the bare strip has just covered.
  board.setBrush(kit::gold.darker(115));
  for (qreal x : centres)
    board.drawRect(QRectF(x - 1, bare.top(), 2, fingerTop - bare.top() + 1));
  drawFingerShapes(board, centres);
  cutKeyNotch(board);
}

void drawMarkings(QPainter& board)
{
  kit::silkText(board, {200, 24}, QStringLiteral("VORAN"), 30, true);
  kit::silkText(board, {202, 60}, QStringLiteral("QB-6120(A)"), 15, true);
  kit::silkText(board, {202, 80}, QStringLiteral("PCI EXPRESS WATCHDOG"), 8);
  kit::silkText(board, {470, 348}, QStringLiteral("94V-0  E2408"), 7.5);
}

void drillMountingHoles(QPainter& board)
{
  for (const QPointF& hole : mountingHoles) {
    board.setPen(QPen(kit::silkscreen, 1.2));
    board.setBrush(kit::tin);
    board.drawEllipse(hole, 10.0, 10.0);
    board.save();
    // Erases the disc through pad and board alike, leaving a ring 4 wide; save and restore keep
    // the Clear mode away from the next hole's pad.
    board.setCompositionMode(QPainter::CompositionMode_Clear);
    board.setPen(Qt::NoPen);
    board.setBrush(Qt::black);
    board.drawEllipse(hole, 6.0, 6.0);
    board.restore();
  }
}

}
