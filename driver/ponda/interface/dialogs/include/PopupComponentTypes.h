// The component types a print-time dialog's screen may use, registered in
// the layout repository made for the dialog. No screen functions: the
// buttons reach the dialog directly.
#pragma once

class LayoutRepository;

void registerPopupComponentTypes(LayoutRepository& repository);
