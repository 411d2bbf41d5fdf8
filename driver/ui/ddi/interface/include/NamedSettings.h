// What a program that prints with named settings asks of the printer
// interface (SettingsApi.h): the settings stream of a driver devmode read
// and written by name, and the items of a printer's model with their
// options, limits, defaults and the labels of the model's wording.
#pragma once

#include <json/json.h>

#include <set>
#include <string>

#include "windows.h"
#include "winddi.h"

class CriticalSection;

// The settings (name to value) of the stream of `devmode` (`size` bytes);
// false when it is smaller than the driver's devmode or its stream holds none.
bool ReadDevmodeSettings(const DEVMODEW* devmode, size_t size, Json::Value& settings);

// Writes `settings` (a JSON object) as the stream of `devmode` (`size`
// bytes), with the sizes of its parts and the private part's checksum made
// again; a devmode whose settings `changed` loses its public checksum, so
// that the conversion validates it against the model. False when they do
// not fit or the text is no JSON object.
bool WriteDevmodeSettings(DEVMODEW* devmode, size_t size, const char16_t* settings, bool changed);

// The plug-ins' settings of `devmode` (`size` bytes) as the plug-ins of
// `printer` (a spooler handle) make them with `chosen` (a JSON object of
// some of their items) set over them, their own synchronisation run: a
// chosen watermark brings its stored settings. False when the plug-ins or
// the model's database cannot be opened or `chosen` is no JSON object.
bool ChoosePluginSettings(HMODULE module, CriticalSection* lock, HANDLE printer, DEVMODEW* devmode, size_t size,
                          const char16_t* chosen);

// The items of the model of `printer` (a spooler handle) and of its
// plug-ins, the document's ("category" "feature") then the printer's own
// ("option"), both "listed", then the attributes; false when its database
// cannot be opened through the configuration beside `module`.
bool ReadModelItems(HMODULE module, CriticalSection* lock, HANDLE printer, Json::Value& items);
// The same for the items named in `names` alone, each labelled by its name
// (no wording is read): what a check of settings by name needs.
bool ReadNamedModelItems(HMODULE module, CriticalSection* lock, HANDLE printer, const std::set<std::string>& names,
                         Json::Value& items);
// The names of a JSON array of texts (UTF-16); false for anything else.
bool ParseItemNames(const char16_t* text, std::set<std::string>& names);

// `value` as compact JSON text in `out` (`capacity` characters); `needed`
// gets its length with the terminating zero. False (ERROR_INSUFFICIENT_BUFFER)
// when it does not fit.
BOOL AnswerJson(const Json::Value& value, char16_t* out, DWORD capacity, DWORD* needed);
