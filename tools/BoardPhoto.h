#pragma once

#include <QImage>

// The card photographed from above on a light table, 600 x 414 pixels.
QImage paintBoardPhoto();
