#pragma once
// Critical sections of the Win32 subset: re-entrant for the owning thread, like the
// originals. The record is plain data, so it may be zero-filled before initialisation.

#include <pthread.h>

#include "win32/base.h"

struct CRITICAL_SECTION {
    pthread_mutex_t mutex;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);
// Waits while another thread owns the section; an owner may enter again and must then
// leave as often as it entered.
void EnterCriticalSection(CRITICAL_SECTION* section);
// TRUE when the calling thread now owns the section, FALSE at once when another does.
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);
