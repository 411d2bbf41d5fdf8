// What a user types into a page or dialog stays where it was typed: each
// field that takes typing gets a text of its own, one after the other as a
// user fills a page in, and afterwards every field must still show what it
// took. The fields get their former texts back at the end, so that texts a
// page keeps outside the settings (a stored comment) stay as they were.
#pragma once

#include <string>
#include <vector>

#include "windows.h"

// "typed value lost: <field> took "<text>" and shows "<text>"" for each field
// that no longer shows what was typed into it.
std::vector<std::string> typingFaults(HWND window);
