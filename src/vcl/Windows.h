#pragma once

// Loading libraries at run time: the Win32 calls, with their names and rules.
#ifdef _WIN32
#include <windows.h>
#undef LoadLibrary
#else
struct HINSTANCE__;
using HMODULE = HINSTANCE__*;
// A generic entry point: the caller casts it to the entry point's real type.
using FARPROC = void (*)();

// nullptr when the library does not export the name.
FARPROC GetProcAddress(HMODULE module, const char* procName);
#endif

// Loads a library by bare file name through the system's safe search order
// (never the current directory); nullptr when it cannot be loaded. The library
// stays loaded for the rest of the process.
HMODULE LoadLibrary(const char* fileName);
