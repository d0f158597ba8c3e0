#pragma once

// The platform calls the components name, with their Win32 names and rules,
// implemented on Qt and POSIX. No platform header is included here.

#include "vcl/Classes.h"
#include "vcl/Messages.h"
#include "vcl/Types.h"

#include <cstdint>

class TWindowHandle;
class TCanvas;

using HWND = TWindowHandle*;
using HDC = TCanvas*;
using DWORD = std::uint32_t;
using UINT_PTR = std::uintptr_t;

// Queues a message for the window; false when there is no window.
bool PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
// The default processing of a message no handler took: result 0.
LRESULT DefWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

// A hidden window whose messages go to `method`.
HWND AllocateHWnd(TWndMethod method);
void DeallocateHWnd(HWND window);

// Posts WM_TIMER with WParam `id` to the window every `elapse` ms; setting
// an id again restarts it. Returns 0 when the system refuses the timer.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, void* timerProc);
bool KillTimer(HWND window, UINT_PTR id);
// Test seam: refuse every new timer while set.
void SetTimersRefused(bool refused);

bool GetCursorPos(TPoint* point);
// Test seam: a fixed cursor position instead of the pointer's.
void SetCursorPosOverride(const TPoint* point);
// Right and bottom edges are outside.
bool PtInRect(const TRect& rect, TPoint point);

constexpr DWORD SRCCOPY = 0x00CC0020;
// Copies a w × h block of pixels between device contexts (canvases).
bool BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);

// Loading libraries at run time.
struct TModule;
using HMODULE = TModule*;
// A generic entry point: the caller casts it to the entry point's real type.
using FARPROC = void (*)();

// Loads a library by bare file name through the system's safe search order
// (never the current directory); nullptr when it cannot be loaded. The library
// stays loaded for the rest of the process.
HMODULE LoadLibrary(const char* fileName);
// nullptr when the library does not export the name.
FARPROC GetProcAddress(HMODULE module, const char* procName);
