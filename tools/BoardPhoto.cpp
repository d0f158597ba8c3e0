/*
 * Builds the picture in layers: a backdrop, a board layer for substrate, copper and print, and a
 * parts layer for what stands above the board. Both layers are painted through one Canvas, so a
 * single drawing call can put a footprint on the board and its component on the parts layer. The
 * layers are then merged back to front, each preceded by its own shadow, and lighting, softening
 * and grain go over the merged result. Painting has to be finished before merging starts, because
 * the merge reads the layers' pixels.
 */
#include "BoardPhoto.h"

#include "Connectors.h"
#include "Devices.h"
#include "Layout.h"
#include "Pcb.h"
#include "PhotoFinish.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

constexpr std::uint32_t grainSeed = 6120;

struct PassivePlacement {
  QPointF centre;
  Qt::Orientation along;
  devices::Passive kind;
  // Kept as a plain literal so the table can be constexpr; drawPassives turns it into a QString
  // when the part is drawn.
  const char* ref;
};

using enum devices::Passive;

// Rows are painted as they stand, with no check for overlap with a neighbour or a chip, so a part
// that is moved has to be placed clear by hand.
constexpr PassivePlacement passives[] = {
    {{128, 150}, Qt::Horizontal, Capacitor, "C4"},
    {{128, 250}, Qt::Horizontal, Capacitor, "C5"},
    {{172, 262}, Qt::Vertical, Capacitor, "C6"},
    {{272, 262}, Qt::Vertical, Capacitor, "C7"},
    {{180, 350}, Qt::Horizontal, Capacitor, "C8"},
    {{264, 350}, Qt::Horizontal, Capacitor, "C9"},
    {{196, 110}, Qt::Vertical, Capacitor, "C10"},
    {{330, 314}, Qt::Horizontal, Capacitor, "C11"},
    {{346, 130}, Qt::Horizontal, Resistor, "R1"},
    {{346, 146}, Qt::Horizontal, Resistor, "R2"},
    {{446, 160}, Qt::Vertical, Capacitor, "C12"},
    {{446, 196}, Qt::Vertical, Capacitor, "C13"},
    {{496, 248}, Qt::Horizontal, Resistor, "R3"},
    {{496, 266}, Qt::Horizontal, Resistor, "R4"},
    {{528, 168}, Qt::Horizontal, Resistor, "R5"},
    {{550, 168}, Qt::Horizontal, Resistor, "R6"},
    {{246, 226}, Qt::Vertical, Resistor, "R7"},
    {{266, 226}, Qt::Vertical, Resistor, "R8"},
    {{286, 226}, Qt::Vertical, Resistor, "R9"},
    {{306, 226}, Qt::Vertical, Resistor, "R10"},
    {{90, 58}, Qt::Horizontal, Resistor, "R11"},
    {{90, 76}, Qt::Horizontal, Resistor, "R12"},
    {{396, 78}, Qt::Horizontal, Capacitor, "C14"},
    {{450, 100}, Qt::Vertical, Resistor, "R13"},
    {{300, 352}, Qt::Horizontal, Capacitor, "C15"},
    {{460, 352}, Qt::Horizontal, Capacitor, "C16"},
};

QImage transparentLayer()
{
  QImage layer(layout::photoSize, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has uninitialised pixels, so without this fill the unpainted areas would hold
  // garbage instead of zero alpha.
  layer.fill(Qt::transparent);
  return layer;
}

QImage paintBackdrop()
{
  QImage backdrop(layout::photoSize, QImage::Format_RGB32);
  QPainter p(&backdrop);
  QLinearGradient g(0, 0, backdrop.width(), backdrop.height());
  g.setColorAt(0.0, QColor(222, 221, 216));
  g.setColorAt(1.0, QColor(196, 195, 190));
  p.fillRect(backdrop.rect(), g);
  return backdrop;
}

// Wraps the one marking line in the list that a Chip carries. With vertical rows the whole chip,
// marking included, is drawn a quarter turn round.
void drawSoic(Canvas& c, const layout::Soic& chip, Qt::Orientation rows, const QString& ref, const QString& marking)
{
  devices::drawSoic(c, devices::Chip{chip.centre, ref, {marking}}, chip.pinsPerSide, rows);
}

void drawQfp(Canvas& c, const layout::Qfp& chip, const QString& ref, const QStringList& marking)
{
  devices::drawQfp(c, devices::Chip{chip.centre, ref, marking}, chip.body, chip.pinsPerSide);
}

void drawChips(Canvas& c)
{
  drawQfp(c, layout::bridgeChip, QStringLiteral("U4"),
      {QStringLiteral("PXB1106"), QStringLiteral("2318A"), QStringLiteral("TAIWAN")});
  drawQfp(c, layout::controllerChip, QStringLiteral("U1"), {QStringLiteral("VX51F32"), QStringLiteral("2314")});
  drawSoic(c, layout::lineDrivers[0], Qt::Vertical, QStringLiteral("U2"), QStringLiteral("LD2416"));
  drawSoic(c, layout::lineDrivers[1], Qt::Vertical, QStringLiteral("U3"), QStringLiteral("LD2416"));
  drawSoic(c, layout::eeprom, Qt::Horizontal, QStringLiteral("U5"), QStringLiteral("24C02"));
  drawSoic(c, layout::watchdogTimer, Qt::Horizontal, QStringLiteral("U7"), QStringLiteral("WD706"));
  drawSoic(c, layout::schmittBuffer, Qt::Horizontal, QStringLiteral("U8"), QStringLiteral("74HC14"));
  devices::drawSot223(c, devices::Chip{{376, 330}, QStringLiteral("U6"), {QStringLiteral("1117")}});
  devices::drawSot23(c, layout::transistors[0], QStringLiteral("Q1"));
  devices::drawSot23(c, layout::transistors[1], QStringLiteral("Q2"));
  devices::drawSot23(c, {80, 336}, QStringLiteral("D3"));
  devices::drawSot23(c, {110, 336}, QStringLiteral("D4"));
}

void drawPassives(Canvas& c)
{
  for (const PassivePlacement& part : passives)
    devices::drawChipPassive(c, part.centre, part.along, part.kind, QString::fromLatin1(part.ref));
  devices::drawElectrolytic(c, {430, 330}, 13, QStringLiteral("C1"));
  devices::drawCrystal(c, {470, 136}, QStringLiteral("Y1"));
  // The LEDs share their x with R5 and R6 and sit 18 units above them, so each pair should be
  // moved together.
  devices::drawLed(c, {528, 150}, QColor(60, 200, 90), QStringLiteral("D1"));
  devices::drawLed(c, {550, 150}, QColor(220, 60, 40), QStringLiteral("D2"));
}

void drawBoardFurniture(Canvas& c)
{
  devices::drawTestPoint(c, {62, 92}, QStringLiteral("TP1"));
  devices::drawTestPoint(c, {62, 106}, QStringLiteral("GND"));
  devices::drawFiducial(c, {120, 356});
  devices::drawFiducial(c, {548, 352});
  devices::drawFiducial(c, {352, 24});
  devices::drawSerialSticker(c, QRectF(470, 30, 84, 34));
}

void drawParts(Canvas& c)
{
  connectors::drawDb25(c);
  connectors::drawScrewTerminal(c);
  connectors::drawPostPairs(c);
  connectors::drawJumperBlock(c);
  drawChips(c);
  drawPassives(c);
  devices::drawRelay(c, layout::relay, QStringLiteral("K1"));
  devices::drawBuzzer(c, layout::buzzer, 20, QStringLiteral("BZ1"));
  drawBoardFurniture(c);
}

void paintLayers(QImage& board, QImage& parts)
{
  // Both painters are local, so they end when this function returns and the images are free to be
  // read by the caller.
  QPainter boardPainter(&board);
  QPainter partsPainter(&parts);
  for (QPainter* p : {&boardPainter, &partsPainter})
    p->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
  Canvas canvas{boardPainter, partsPainter};

  pcb::drawSubstrate(boardPainter);
  pcb::drawTraces(boardPainter);
  pcb::drawEdgeFingers(boardPainter);
  pcb::drawMarkings(boardPainter);
  drawParts(canvas);
  // Comes last on the board layer, after the footprints and labels that drawParts adds there;
  // anything painted later would land on top of the holes.
  pcb::drillMountingHoles(boardPainter);
}

}

QImage paintBoardPhoto()
{
  QImage board = transparentLayer();
  QImage parts = transparentLayer();
  paintLayers(board, parts);

  QImage photo = paintBackdrop();
  // The shadow goes down before the layer that casts it, so the board covers all but the offset
  // fringe.
  finish::castShadow(photo, board, {4, 5}, 5, 0.5);
  finish::composite(photo, board);
  // The board is already in the photo here, so the parts' shadow falls on it. This is why the
  // parts need a layer of their own.
  finish::castShadow(photo, parts, {2, 3}, 2, 0.55);
  finish::composite(photo, parts);
  finish::applyLighting(photo);
  finish::soften(photo);
  // Grain follows softening so that the softening pass does not act on it.
  finish::addGrain(photo, grainSeed);
  return photo;
}
