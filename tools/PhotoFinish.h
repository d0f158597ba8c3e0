#pragma once

#include <QImage>
#include <QPoint>
#include <cstdint>

// What turns a clean drawing into something that passes for a photograph.
namespace finish {

// Darkens `target` under the silhouette of `layer`, softened and displaced
// away from the light.
void castShadow(QImage& target, const QImage& layer, QPoint offset, int blurRadius, qreal strength);
void composite(QImage& target, const QImage& layer);
void applyLighting(QImage& image);
void soften(QImage& image);
void addGrain(QImage& image, std::uint32_t seed);

}
