// Rendering speed of the highlight looks: RenderRing over the main window's
// three highlight sizes and a large bitmap, and all three looks of all three
// highlights as the first paint renders them.

#include "SetupCtrls/BoardHighlight.h"

#include <benchmark/benchmark.h>

namespace {

void FillGrey(TBitmap& bitmap)
{
  for (int y = 0; y < bitmap.Height(); ++y)
    std::memset(bitmap.ScanLine(y), 100, static_cast<std::size_t>(bitmap.Width()) * 4);
}

void RenderRingOnce(benchmark::State& state)
{
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  TBitmap bitmap(width, height);
  for (auto _ : state) {
    state.PauseTiming();
    FillGrey(bitmap);
    state.ResumeTiming();
    RenderRing(bitmap, width - 1, height - 1, 1.0f, 0xFF0000, true);
    benchmark::DoNotOptimize(bitmap.ScanLine(height / 2));
  }
  state.counters["pixels/s"] =
      benchmark::Counter(static_cast<double>(width) * height, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(RenderRingOnce)->Args({49, 209})->Args({40, 145})->Args({104, 71})->Args({1000, 1000});

// Nine renders, the first paint's whole rendering work.
void AllLooksOfTheMainWindowsHighlights(benchmark::State& state)
{
  struct Look {
    float intensity;
    bool hot;
  };
  const std::pair<int, int> sizes[] = {{49, 209}, {40, 145}, {104, 71}};
  const Look looks[] = {{0.25f, false}, {1.0f, true}, {0.5f, false}};
  std::vector<std::unique_ptr<TBitmap>> bitmaps;
  for (const auto& [width, height] : sizes)
    bitmaps.push_back(std::make_unique<TBitmap>(width, height));
  for (auto _ : state) {
    for (std::size_t i = 0; i < bitmaps.size(); ++i)
      for (const Look& look : looks) {
        TBitmap& bitmap = *bitmaps[i];
        RenderRing(bitmap, bitmap.Width() - 1, bitmap.Height() - 1, look.intensity, 0xFF0000, look.hot);
      }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(AllLooksOfTheMainWindowsHighlights)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
