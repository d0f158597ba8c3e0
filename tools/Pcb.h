#pragma once

#include <QPainter>

// The bare card: laminate, solder mask, copper under the mask, edge fingers,
// drill holes and the maker's printing.
namespace pcb {

void drawSubstrate(QPainter& board);
void drawTraces(QPainter& board);
void drawEdgeFingers(QPainter& board);
void drawMarkings(QPainter& board);
void drillMountingHoles(QPainter& board);

}
