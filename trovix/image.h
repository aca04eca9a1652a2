#pragma once
// The picture layer: factories, bitmaps and locks, the raw bitmap record.

#include "trovix/image_bitmap.h"
#include "trovix/image_factory.h"
#include "trovix/image_record.h"
#include "trovix/image_types.h"
