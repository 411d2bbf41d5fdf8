// The pages of a print-host description as PostScript, for a reference
// renderer to print the same document: the same items at the same places,
// on A4 (or letter) sheets, four pages to a sheet in rows from the top left
// when the description's layout is "4pagespersheet". Photographs are
// embedded (Flate, ASCII85) from the description's folder.
#pragma once

#include <json/json.h>

#include <string>

namespace printroad {

// Sheets the document takes: its pages (times its "repeat"), or a quarter
// of them rounded up.
int sheetCount(const Json::Value& document);

// Writes the PostScript file. False, with the reason in *error, when an
// item cannot be written (an unknown type, an unreadable image) or the file
// cannot be written.
bool writePostScript(const Json::Value& document, const std::string& imageFolder, const std::string& path,
                     std::string* error);

}  // namespace printroad
