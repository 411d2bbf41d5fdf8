#include "LuabindType.h"

#include <cmath>

// Converts script numbers to integers without undefined casts, and tidies the commas in signature
// texts.
int64_t ScriptTruncate64(double number) {
  if (std::isnan(number) || number < -9223372036854775808.0 || number >= 9223372036854775808.0) return 0;
  return static_cast<int64_t>(number);
}

int32_t ScriptTruncate32(double number) {
  // The negated test also catches NaN. The bounds lie one outside the range because -2147483648.5
  // still truncates to a valid value.
  if (!(number > -2147483649.0 && number < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(number);
}

void PushSignatureText(lua_State* L, const char* text) {
  // format_signature pushes a lone "," before every parameter but the first.
  if (lua_gettop(L) > 0 && lua_type(L, -1) == LUA_TSTRING && std::strcmp(lua_tostring(L, -1), ",") == 0) {
    lua_pop(L, 1);
    lua_pushliteral(L, ", ");
  }
  lua_pushstring(L, text);
}
