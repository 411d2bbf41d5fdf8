// The Windows interfaces the driver calls, as the project's stand-in provides them.
// Each area lives in its own header under win/; this header gathers them.
#pragma once

#include "win/base.h"
#include "win/error.h"

#include "win/memory.h"
#include "win/module.h"
#include "win/sync.h"
#include "win/thread.h"
#include "win/time.h"
#include "win/file.h"
#include "win/folder.h"
#include "win/env.h"
#include "win/codepage.h"
#include "win/profile.h"
#include "win/debug.h"
#include "win/identity.h"
#include "win/security.h"
#include "win/registry.h"
#include "win/msgbox.h"
#include "win/gdi.h"
#include "win/user.h"
#include "win/resource.h"
#include "win/shell.h"
#include "win/media.h"
#include "win/htmlhelp.h"
