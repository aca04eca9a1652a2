#pragma once
// The Win32 subset in one include.

#include "win32/base.h"
#include "win32/file.h"
#include "win32/find.h"
#include "win32/handle.h"
#include "win32/runtime.h"
#include "win32/shell.h"
#include "win32/sync.h"
#include "win32/system_error.h"
#include "win32/task_memory.h"
#include "win32/text.h"
#include "win32/thread.h"
