#pragma once
// Creation, registration and the test hook of the imaging layer.

#include "wic/wincodec.h"

namespace wic {

// Creates a new imaging factory, as CoCreateInstance of CLSID_WICImagingFactory does.
HRESULT create_imaging_factory(REFIID iid, void** object);

// The factory is registered with the COM layer during static initialisation of the file
// that defines CLSID_WICImagingFactory, so any program that names the class id has it
// registered before main. Calling this again is harmless.
void register_imaging_factory();

namespace testing {
// While `failure` is a failure code, CreateDecoderFromStream answers it without reading
// the stream. S_OK switches the failure off.
void set_decoder_failure(HRESULT failure);
} // namespace testing

} // namespace wic
