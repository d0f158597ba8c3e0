#pragma once

// The binding to the card driver library, loaded by name at run time so that
// the program starts without it. Each pointer is named after its entry point
// and stays nil until resolved.

#include "LLKPXWDM/KPXWDM.h"

namespace LLKPXWDM {

inline TGetNumCards* GetNumCards = nullptr;
inline TQueryCardInfo* QueryCardInfo = nullptr;
inline TQueryBARBase* QueryBARBase = nullptr;
inline TWaitForIRQ* WaitForIRQ = nullptr;
inline TCOSWaitForIRQ* COSWaitForIRQ = nullptr;
inline TWDGHandleIRQ* WDGHandleIRQ = nullptr;
inline TAbortRequest* AbortRequest = nullptr;
inline TCloseCard* CloseCard = nullptr;
inline TWDGInit* WDGInit = nullptr;
inline TWDGSetTimeout* WDGSetTimeout = nullptr;
inline TWDGSetResetDuration* WDGSetResetDuration = nullptr;
inline TWDGPet* WDGPet = nullptr;
inline TWDGReadTemp* WDGReadTemp = nullptr;
inline TWDGReadStatus* WDGReadStatus = nullptr;
inline TWDGStart* WDGStart = nullptr;
inline TWDGStop* WDGStop = nullptr;
inline TEmergencyReboot* EmergencyReboot = nullptr;
inline TInPortB* InPortB = nullptr;
inline TOutPortB* OutPortB = nullptr;
inline TInPort* InPort = nullptr;
inline TOutPort* OutPort = nullptr;
inline TInPortL* InPortL = nullptr;
inline TOutPortL* OutPortL = nullptr;
inline TInPortDWord* InPortDWord = nullptr;
inline TOutPortDWord* OutPortDWord = nullptr;
inline TRelInPortB* RelInPortB = nullptr;
inline TRelOutPortB* RelOutPortB = nullptr;
inline TRelInPort* RelInPort = nullptr;
inline TRelOutPort* RelOutPort = nullptr;
inline TRelInPortL* RelInPortL = nullptr;
inline TRelOutPortL* RelOutPortL = nullptr;
inline TRelInPortDWord* RelInPortDWord = nullptr;
inline TRelOutPortDWord* RelOutPortDWord = nullptr;

// Loads the library and resolves every entry point, unless an earlier call
// already resolved them all. A library that cannot be loaded leaves every
// pointer as it was; missing names leave their pointers nil.
void LoadDriver();

// True once the library is loaded with all of its entry points.
bool DriverLoaded();

// The number of cards the library reports, 0 when it reports none (any count
// of 0 or less, read as signed) or GetNumCards is unresolved.
int CardCount();

} // namespace LLKPXWDM
