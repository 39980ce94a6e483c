#pragma once
// Our stand-in for the Win32 interface, over POSIX and the standard library.
// Only what the engine calls is declared; unsupported arguments fail loudly.

#include "win32/windebug.h"
#include "win32/winentry.h"
#include "win32/winerror.h"
#include "win32/winevent.h"
#include "win32/winfile.h"
#include "win32/winfileio.h"
#include "win32/winhandle.h"
#include "win32/winmem.h"
#include "win32/winmodule.h"
#include "win32/winnls.h"
#include "win32/winprocess.h"
#include "win32/winreg.h"
#include "win32/winshell.h"
#include "win32/winsync.h"
#include "win32/winthread.h"
#include "win32/winthreadapi.h"
#include "win32/wintime.h"
#include "win32/wintypes.h"
#include "win32/winuser.h"
#include "win32/winwindow.h"
