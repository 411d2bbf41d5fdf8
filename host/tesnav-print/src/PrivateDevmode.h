// What the host knows of the driver's own devmode: its whole size and the
// job settings stream of its private part (name to text, packed), the one
// place the host reads and writes them.
#pragma once

#include <json/json.h>

#include <cstddef>
#include <vector>

#include "windows.h"

// The size of the driver's devmode, public and private part together.
size_t PrivateDevmodeSize();

// The settings of the stream of `devmode` (name to text); false when it is
// smaller than the driver's devmode or its stream holds none.
bool ReadPrivateSettings(const std::vector<BYTE>& devmode, Json::Value& settings);

// Writes `settings` as the stream of `devmode` (of the driver's size), with
// the sizes of its parts and the private part's checksum made again; a
// devmode whose settings `changed` loses its public checksum, so that the
// driver validates it against the model. False when they do not fit.
bool WritePrivateSettings(std::vector<BYTE>& devmode, const Json::Value& settings, bool changed);
