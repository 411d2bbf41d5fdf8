// The security support provider interface (secur32.dll) and LogonUserW.
#pragma once
#include "windows.h"
#include "win/sspi.h"
