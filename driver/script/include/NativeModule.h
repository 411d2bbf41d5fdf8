// Registers the foreign-function module "Native": three functions and the
// classes Memory, Object, Struct and Dll.
#pragma once

extern "C" {
#include <lua.h>
}

namespace NativeModule {
void open(lua_State* L);
// The platform the driver is built for.
const char* platform();
}  // namespace NativeModule
