#pragma once

#include <dlfcn.h>

// The system counts the holds on a library; this lets go of them one at a
// time until the loader unloads it, so it is the last thing a test does. A
// library the loader refuses to unload would keep it going, hence the bound.
inline int ReleaseAllOpens(const char* fileName)
{
  constexpr int MostHolds = 16;
  int opens = 0;
  while (opens < MostHolds) {
    void* library = dlopen(fileName, RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr)
      break;
    dlclose(library);
    dlclose(library);
    ++opens;
  }
  return opens;
}
