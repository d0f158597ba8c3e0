#include "vcl/Windows.h"

#ifndef _WIN32
#include <dlfcn.h>
#endif

#ifdef _WIN32

HMODULE LoadLibrary(const char* fileName) {
  return LoadLibraryExA(fileName, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

#else

HMODULE LoadLibrary(const char* fileName) {
  return static_cast<HMODULE>(dlopen(fileName, RTLD_NOW | RTLD_LOCAL));
}

FARPROC GetProcAddress(HMODULE module, const char* procName) {
  return reinterpret_cast<FARPROC>(dlsym(module, procName));
}

#endif
