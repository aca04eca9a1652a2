#pragma once
// Layers above the COM subset register their creatable classes here.

#include "com/unknwn.h"

namespace com {

using class_factory = HRESULT (*)(REFIID iid, void** object);

// Registers (or replaces) the factory of a class id; CoCreateInstance finds it there.
void register_class(REFCLSID clsid, class_factory factory);

} // namespace com
