// The printer interface's exports for programs that print with named
// settings (tesnavui): the settings of a driver devmode by name, the same
// settings written back, and the items of a printer's model. Texts are JSON
// in UTF-16: a devmode's settings an object of name to value, the model's
// items an array of {"name", "label", "listed", "kind", "default"} objects
// (the document's and the printer's own items listed, then the attributes;
// "kind" and what follows it only where the database has a record of the
// item), a "pickone" item with "options" ([{"name", "label"}]), a "string"
// item with "maxLength", a "range" item with "min" and "max", an item that
// holds a secret (a password: never to be shown) with "secret": true. An answer
// goes into the caller's buffer of `capacity` characters; `needed` gets the
// characters it takes, its terminating zero included, and the call fails
// with ERROR_INSUFFICIENT_BUFFER when the buffer is too small.
#pragma once

#include "windows.h"
#include "winddi.h"

extern "C" {
// The settings of the driver devmode `devmode` (`size` bytes, public and
// private part); FALSE when it is no whole driver devmode or holds none.
DECLSPEC_EXPORT BOOL WINAPI TUI_GetDevmodeSettings(const DEVMODEW* devmode, DWORD size, char16_t* settings,
                                                   DWORD capacity, DWORD* needed);
// Writes `settings` (the whole set) into the driver devmode `devmode`
// (`size` bytes), its sizes and private checksum made again; a devmode
// whose settings are `changed` loses its public checksum, so that the
// driver's conversion checks it against the model. FALSE when they do not
// fit or the text is no JSON object.
DECLSPEC_EXPORT BOOL WINAPI TUI_SetDevmodeSettings(DEVMODEW* devmode, DWORD size, const char16_t* settings,
                                                   BOOL changed);
// The items of the model of `printer` (a spooler handle), with the labels
// of the model's wording; FALSE when its database cannot be opened.
// The plug-ins' settings of the driver devmode `devmode` (`size` bytes) as
// the plug-ins of `printer` make them when `chosen` (a JSON object of some
// of their items) is chosen over them: a choice that brings other settings
// with it (a stored watermark's) brings them here. The settings stream is
// left as it is; a devmode that changes loses its public checksum. FALSE
// when the plug-ins cannot be run or `chosen` is no JSON object.
DECLSPEC_EXPORT BOOL WINAPI TUI_ChoosePluginSettings(HANDLE printer, DEVMODEW* devmode, DWORD size,
                                                     const char16_t* chosen);
DECLSPEC_EXPORT BOOL WINAPI TUI_GetModelItems(HANDLE printer, char16_t* items, DWORD capacity, DWORD* needed);
// The same for the items whose names the JSON array `names` holds, each
// labelled by its name (no wording is read): enough to check settings by
// name. FALSE also when `names` is no array of texts.
DECLSPEC_EXPORT BOOL WINAPI TUI_GetNamedModelItems(HANDLE printer, const char16_t* names, char16_t* items,
                                                   DWORD capacity, DWORD* needed);
// What the job of the device context whose (stamped) devmode is `devmode`
// (`size` bytes) takes from the job codes of `printer`: the print-time
// dialogs' answers, else the user's saved job codes. An object with
// "jobtype" (its value, where one is set) and "given" (the names of the
// job-code settings that hold a value); no other value is told. FALSE
// when it is no driver devmode or the job codes cannot be read.
DECLSPEC_EXPORT BOOL WINAPI TUI_GetJobCodeNames(HANDLE printer, const DEVMODEW* devmode, DWORD size,
                                                char16_t* names, DWORD capacity, DWORD* needed);
// Whether the device options `printer` keeps can be read back: 0 none are
// kept, 1 they read whole, 2 they are damaged (the model's defaults then
// take their place).
DECLSPEC_EXPORT DWORD WINAPI TUI_GetDeviceSettingsState(HANDLE printer);
}

typedef decltype(&TUI_GetDevmodeSettings) TUI_GetDevmodeSettingsFn;
typedef decltype(&TUI_SetDevmodeSettings) TUI_SetDevmodeSettingsFn;
typedef decltype(&TUI_ChoosePluginSettings) TUI_ChoosePluginSettingsFn;
typedef decltype(&TUI_GetModelItems) TUI_GetModelItemsFn;
typedef decltype(&TUI_GetNamedModelItems) TUI_GetNamedModelItemsFn;
typedef decltype(&TUI_GetJobCodeNames) TUI_GetJobCodeNamesFn;
typedef decltype(&TUI_GetDeviceSettingsState) TUI_GetDeviceSettingsStateFn;
