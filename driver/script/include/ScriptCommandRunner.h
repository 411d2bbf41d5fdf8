// The script command runner behind the screens' `doLua`: runs one script file
// of the driver's storage, named by a "local:" URI, in a fresh environment
// with the driver's script modules (Tesk.require with Tesk.PrinterDriver and
// Tesk.LocalStorage; Bit, UTF8, Base64 and Native; Tesk.CapsDB over the
// screen's value model, Tesk.LangDB and Tesk.PaperDB; Tesk.Window), then
// closes it. A failing script is reported in a "Lua Error" box owned by the
// screen window and changes nothing beyond what it did before it failed.
// A text that is no resource URI runs nothing.
#pragma once

#include <string>

#include "ScriptScreen.h"

namespace ScriptCommandRunner {

// The box style of script failures: OK, exclamation mark, topmost.
constexpr UINT kLuaErrorStyle = 0x40030;

// True when the script ran (or nothing was to run), false after a failure
// (already shown to the user).
bool doLua(const ScriptScreen& screen, const std::u16string& resourceUri);

}  // namespace ScriptCommandRunner
