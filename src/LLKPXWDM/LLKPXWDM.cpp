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

template <auto& Pointer>
void Store(FARPROC address)
{
  Pointer = reinterpret_cast<std::remove_reference_t<decltype(Pointer)>>(address);
}

struct EntryPoint {
  const char* name;
  void (*store)(FARPROC address);
};

constexpr EntryPoint kEntryPoints[] = {
    {"GetNumCards", Store<GetNumCards>},
    {"QueryCardInfo", Store<QueryCardInfo>},
    {"QueryBARBase", Store<QueryBARBase>},
    {"WaitForIRQ", Store<WaitForIRQ>},
    {"COSWaitForIRQ", Store<COSWaitForIRQ>},
    {"WDGHandleIRQ", Store<WDGHandleIRQ>},
    {"AbortRequest", Store<AbortRequest>},
    {"CloseCard", Store<CloseCard>},
    {"WDGInit", Store<WDGInit>},
    {"WDGSetTimeout", Store<WDGSetTimeout>},
    {"WDGSetResetDuration", Store<WDGSetResetDuration>},
    {"WDGPet", Store<WDGPet>},
    {"WDGReadTemp", Store<WDGReadTemp>},
    {"WDGReadStatus", Store<WDGReadStatus>},
    {"WDGStart", Store<WDGStart>},
    {"WDGStop", Store<WDGStop>},
    {"EmergencyReboot", Store<EmergencyReboot>},
    {"InPortB", Store<InPortB>},
    {"OutPortB", Store<OutPortB>},
    {"InPort", Store<InPort>},
    {"OutPort", Store<OutPort>},
    {"InPortL", Store<InPortL>},
    {"OutPortL", Store<OutPortL>},
    {"InPortDWord", Store<InPortDWord>},
    {"OutPortDWord", Store<OutPortDWord>},
    {"RelInPortB", Store<RelInPortB>},
    {"RelOutPortB", Store<RelOutPortB>},
    {"RelInPort", Store<RelInPort>},
    {"RelOutPort", Store<RelOutPort>},
    {"RelInPortL", Store<RelInPortL>},
    {"RelOutPortL", Store<RelOutPortL>},
    {"RelInPortDWord", Store<RelInPortDWord>},
    {"RelOutPortDWord", Store<RelOutPortDWord>},
};

// Looks up every name, even after one is missing, and tells whether all were
// found.
bool ResolveEntryPoints(HMODULE library)
{
  bool allFound = true;
  for (const EntryPoint& entry : kEntryPoints) {
    const FARPROC address = GetProcAddress(library, entry.name);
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
  return std::max(0, static_cast<int>(GetNumCards()));
}

} // namespace LLKPXWDM
