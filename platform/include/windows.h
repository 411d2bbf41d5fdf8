// The Windows interfaces the driver calls, as the project's stand-in provides them.
// Each area lives in its own header under win/; this header gathers those present.
#pragma once

#include "win/base.h"
#include "win/error.h"

#if __has_include("win/memory.h")
#include "win/memory.h"
#endif
#if __has_include("win/module.h")
#include "win/module.h"
#endif
#if __has_include("win/sync.h")
#include "win/sync.h"
#endif
#if __has_include("win/thread.h")
#include "win/thread.h"
#endif
#if __has_include("win/time.h")
#include "win/time.h"
#endif
#if __has_include("win/file.h")
#include "win/file.h"
#endif
#if __has_include("win/folder.h")
#include "win/folder.h"
#endif
#if __has_include("win/env.h")
#include "win/env.h"
#endif
#if __has_include("win/codepage.h")
#include "win/codepage.h"
#endif
#if __has_include("win/profile.h")
#include "win/profile.h"
#endif
#if __has_include("win/debug.h")
#include "win/debug.h"
#endif
#if __has_include("win/identity.h")
#include "win/identity.h"
#endif
#if __has_include("win/security.h")
#include "win/security.h"
#endif
#if __has_include("win/registry.h")
#include "win/registry.h"
#endif
#if __has_include("win/msgbox.h")
#include "win/msgbox.h"
#endif
#if __has_include("win/gdi.h")
#include "win/gdi.h"
#endif
#if __has_include("win/user.h")
#include "win/user.h"
#endif
#if __has_include("win/resource.h")
#include "win/resource.h"
#endif
#if __has_include("win/shell.h")
#include "win/shell.h"
#endif
#if __has_include("win/media.h")
#include "win/media.h"
#endif
#if __has_include("win/htmlhelp.h")
#include "win/htmlhelp.h"
#endif
