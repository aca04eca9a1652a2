#pragma once
// Apartments, object creation and task memory of the COM subset.

#include <cstddef>

#include "com/objidl.h"
#include "com/unknwn.h"

enum COINIT : DWORD { COINIT_MULTITHREADED = 0x0, COINIT_APARTMENTTHREADED = 0x2 };
enum CLSCTX : DWORD { CLSCTX_INPROC_SERVER = 0x1 };

// Per-thread apartment: S_OK for the first initialisation of a thread, S_FALSE for a
// further one in the same mode, RPC_E_CHANGED_MODE for one in the other mode.
HRESULT CoInitializeEx(void* reserved, DWORD coinit);
void CoUninitialize();

// Creates an object of a class that a layer registered (see com/registry.h).
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                         void** object);

void* CoTaskMemAlloc(std::size_t size);
void CoTaskMemFree(void* memory);
