// The vocabulary of the screen definitions: the component types and the
// functions every session registers in its layout repository at start.
#pragma once

class LayoutRepository;

void registerGuiTypes(LayoutRepository& repository);
