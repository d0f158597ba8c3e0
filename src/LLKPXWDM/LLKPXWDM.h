#pragma once

// The binding to the card driver library, loaded by name at run time so that
// the program starts without it. Each pointer is named after its entry point
// and stays nil until resolved.

#include "LLKPXWDM/KPXWDM.h"
#include "vcl/SysUtils.h"

namespace LLKPXWDM {

#define LLKPXWDM_POINTER(Name) inline T##Name* Name = nullptr;
KPXWDM_ENTRY_POINTS(LLKPXWDM_POINTER)
#undef LLKPXWDM_POINTER

// Loads the library and resolves every entry point, unless an earlier call
// already resolved them all. A library that cannot be loaded leaves every
// pointer as it was; missing names leave their pointers nil.
void LoadDriver();

// True once the library is loaded with all of its entry points.
bool DriverLoaded();

// More cards than a machine holds: a library that reports more is at fault.
inline constexpr int MaxCards = 64;

VCL_EXCEPTION(ECardDriverError, Exception);

// The number of cards the library reports, 0 when it reports none (any count
// of 0 or less, read as signed) or GetNumCards is unresolved. A count above
// MaxCards raises ECardDriverError.
int CardCount();

} // namespace LLKPXWDM
