#pragma once
// Apartments, object creation and task memory of the COM subset.

#include "com/objidl.h"
#include "com/unknwn.h"
#include "win32/task_memory.h"

enum COINIT : DWORD { COINIT_MULTITHREADED = 0x0, COINIT_APARTMENTTHREADED = 0x2 };
enum CLSCTX : DWORD { CLSCTX_INPROC_SERVER = 0x1 };

// Per-thread apartment: S_OK for the first initialisation of a thread, S_FALSE for a
// further one in the same mode, RPC_E_CHANGED_MODE for one in the other mode.
HRESULT CoInitializeEx(void* reserved, DWORD coinit);
void CoUninitialize();

// Creates an object of a class that a layer registered (see com/registry.h).
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                         void** object);

namespace com {
// The calling thread's apartment: its COINIT mode and how many initialisations are open.
struct apartment_state {
    DWORD mode;
    ULONG count;
};
apartment_state current_apartment();
} // namespace com

namespace com::test_hooks {
// While set to a failure code, CoInitializeEx gives it on every thread without changing
// the apartment (RPC_E_CHANGED_MODE acts out a thread already in the other mode);
// S_OK switches it off.
void set_initialize_failure(HRESULT result);
// While set to a failure code, CoCreateInstance gives it and creates nothing.
void set_create_instance_failure(HRESULT result);
} // namespace com::test_hooks
