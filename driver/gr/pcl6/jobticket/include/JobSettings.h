// The settings of one job as the generator's steps pass them on.
#pragma once

#include <map>
#include <string>

// Setting name -> value, ordered by code unit.
using JobSettingsMap = std::map<std::u16string, std::u16string>;
// The same narrowed to the thread's ANSI code page: what a script receives.
using ScriptSettingsMap = std::map<std::string, std::string>;
