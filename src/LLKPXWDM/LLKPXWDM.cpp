/*
 * Binds the driver library at run time: LoadDriver opens it and fills the shared pointers from the
 * entry point list, and CardCount calls through one of them. Nothing here frees the library.
 */
#include "LLKPXWDM/LLKPXWDM.h"

#include <algorithm>
#include <type_traits>

#include "vcl/Windows.h"

namespace LLKPXWDM {

namespace {

#ifdef _WIN32
constexpr const char* kLibraryFileName = "KPXWDM.dll";
#else
constexpr const char* kLibraryFileName = "libKPXWDM.so";
#endif

bool driverLoaded = false;

// One instance per pointer restores the entry point's own type, which lets the table hold them all
// as plain functions taking an address.
template <auto& Pointer>
void Store(FARPROC address)
{
  Pointer = reinterpret_cast<std::remove_reference_t<decltype(Pointer)>>(address);
}

struct EntryPoint {
  const char* name;
  void (*store)(FARPROC address);
};

#define LLKPXWDM_ENTRY_POINT(Name) {#Name, Store<Name>},
constexpr EntryPoint kEntryPoints[] = {KPXWDM_ENTRY_POINTS(LLKPXWDM_ENTRY_POINT)};
#undef LLKPXWDM_ENTRY_POINT

// Looks up every name, even after one is missing, and tells whether all were
// found.
bool ResolveEntryPoints(HMODULE library)
{
  bool allFound = true;
  for (const EntryPoint& entry : kEntryPoints) {
    const FARPROC address = GetProcAddress(library, entry.name);
    // Stored even when null, so a missing name also clears a pointer left by an earlier attempt.
    entry.store(address);
    allFound = allFound && address != nullptr;
  }
  return allFound;
}

} // namespace

void LoadDriver()
{
  if (driverLoaded)
    return;
  const HMODULE library = LoadLibrary(kLibraryFileName);
  if (library == nullptr)
    return;
  // Stays false if a name is missing, so the next LoadDriver call tries again.
  driverLoaded = ResolveEntryPoints(library);
}

bool DriverLoaded()
{
  return driverLoaded;
}

int CardCount()
{
  if (GetNumCards == nullptr)
    return 0;
  const std::int32_t count = GetNumCards();
  // A count of 64 passes, 65 raises, and -1 becomes 0 below.
  if (count > MaxCards)
    throw ECardDriverError("The card driver library reports " + IntToStr(count) + " cards, more than the " +
        IntToStr(MaxCards) + " a computer can hold");
  return std::max(0, static_cast<int>(count));
}

} // namespace LLKPXWDM
