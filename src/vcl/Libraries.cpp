#include "vcl/Windows.h"

#ifdef _WIN32

// Declared here rather than through the system header, whose names the
// layer's own declarations would clash with.
extern "C" __declspec(dllimport) void* __stdcall LoadLibraryExA(const char* fileName, void* file, unsigned long flags);
extern "C" __declspec(dllimport) void* __stdcall GetProcAddress(void* module, const char* procName);
constexpr unsigned long kLoadLibrarySearchDefaultDirs = 0x00001000;

HMODULE LoadLibrary(const char* fileName)
{
  return static_cast<HMODULE>(LoadLibraryExA(fileName, nullptr, kLoadLibrarySearchDefaultDirs));
}

FARPROC GetProcAddress(HMODULE module, const char* procName)
{
  return reinterpret_cast<FARPROC>(GetProcAddress(static_cast<void*>(module), procName));
}

#else

#include <dlfcn.h>
#include <link.h>

#include <cstring>

HMODULE LoadLibrary(const char* fileName)
{
  return static_cast<HMODULE>(dlopen(fileName, RTLD_NOW | RTLD_LOCAL));
}

namespace {

bool DefinedIn(HMODULE module, const void* address)
{
  link_map* library = nullptr;
  Dl_info found{};
  return dlinfo(module, RTLD_DI_LINKMAP, &library) == 0 && dladdr(address, &found) != 0 && library != nullptr &&
      found.dli_fname != nullptr && std::strcmp(found.dli_fname, library->l_name) == 0;
}

}

// A name is looked up in the library's dependencies too; only the library's
// own definition counts, as with the system's GetProcAddress.
FARPROC GetProcAddress(HMODULE module, const char* procName)
{
  void* address = dlsym(module, procName);
  if (address == nullptr || !DefinedIn(module, address))
    return nullptr;
  return reinterpret_cast<FARPROC>(address);
}

#endif
