#pragma once
// The Win32 subset in one include.

#include "win32/base.h"
#include "win32/runtime.h"
#include "win32/text.h"
