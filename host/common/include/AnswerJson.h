// The JSON text a printer interface export answers, read into a document.
#pragma once

#include <json/json.h>

#include <string>

namespace tesnav::host {

// Reads `text` as the library's reader with its default settings does, into
// `value`; false where that reader refuses it. Plain JSON, which the exports
// write, is read by the quick reader of plain JSON (StrictJsonParser.h);
// anything else (comments, a byte order mark, a text it declines) goes to
// the library's reader.
bool ParseAnswerJson(const std::u16string& text, Json::Value& value);

}  // namespace tesnav::host
