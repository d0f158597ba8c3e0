/*
 * Draws the connectors at fixed places, so callers supply only a canvas.
 */
#pragma once

#include "PaintKit.h"

namespace connectors {

void drawDb25(Canvas& c);
void drawScrewTerminal(Canvas& c);
void drawPostPairs(Canvas& c);
void drawJumperBlock(Canvas& c);

}
