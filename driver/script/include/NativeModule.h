// Registers the foreign-function module "Native": three functions and the
// classes Memory, Object, Struct and Dll.
#pragma once

extern "C" {
#include <lua.h>
}

namespace NativeModule {
// Registers the module once per state; later calls change nothing.
void open(lua_State* L);
// The platform the driver is built for.
const char* platform();
}  // namespace NativeModule
