#pragma once

#include <cstdio>
#include <cstdlib>

// Stops the run on a broken invariant: libFuzzer keeps the input as a crash.
// Unlike assert it stays on in optimised builds.
inline void FuzzCheck(bool condition, const char* invariant)
{
  if (condition)
    return;
  std::fprintf(stderr, "Fuzz invariant broken: %s\n", invariant);
  std::abort();
}
