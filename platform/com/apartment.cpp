#include <atomic>

#include "com/objbase.h"

namespace {

// COINIT_APARTMENTTHREADED is the only bit that chooses the apartment; the others are hints.
constexpr DWORD mode_bits = COINIT_APARTMENTTHREADED;

thread_local com::apartment_state apartment{0, 0};
std::atomic<HRESULT> injected_failure{S_OK};

} // namespace

HRESULT CoInitializeEx(void* /*reserved*/, DWORD coinit)
{
    if (const HRESULT injected = injected_failure.load(); injected != S_OK)
        return injected;
    const DWORD mode = coinit & mode_bits;
    if (apartment.count == 0) {
        apartment = {mode, 1};
        return S_OK;
    }
    if (apartment.mode != mode)
        return RPC_E_CHANGED_MODE;
    ++apartment.count;
    return S_FALSE;
}

void CoUninitialize()
{
    if (apartment.count > 0)
        --apartment.count;
}

namespace com {
apartment_state current_apartment()
{
    return apartment;
}
} // namespace com

namespace com::test_hooks {
void set_initialize_failure(HRESULT result)
{
    injected_failure.store(result);
}
} // namespace com::test_hooks
