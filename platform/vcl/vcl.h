#pragma once
// The form library in one include.

#include "vcl/classes.h"
#include "vcl/comctrls.h"
#include "vcl/controls.h"
#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/graphics.h"
#include "vcl/menus.h"
#include "vcl/messages.h"
#include "vcl/stdctrls.h"
#include "vcl/system.h"
#include "vcl/sysutils.h"
#include "vcl/winuser.h"
