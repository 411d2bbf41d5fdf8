// The texts and boxes of the watermark dialog: wordings of keys from the
// host's wording database, and message boxes owned by the dialog window,
// shown through the module's own MessageBoxW import so that the host, which
// redirects that import while the dialog runs, centres them.
#pragma once

#include <string>

#include "windows.h"

class MetaDataIF;

// The wording of the key asked with flags 0; empty without a database.
std::u16string watermarkWording(MetaDataIF* metaData, const std::u16string& key);
int showWatermarkBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type);
// OK and the exclamation icon, caption the wording of "dialog_warning".
void showWatermarkWarning(HWND owner, MetaDataIF* metaData, const std::u16string& text);
// Yes and No without icon; true on Yes.
bool askWatermarkQuestion(HWND owner, const std::u16string& text, const std::u16string& caption);
