#pragma once
// The local-storage folders of the driver and its printers, their removal,
// and the background pass that deletes printer folders no printer of the
// driver uses any more.
//
//   <common app data>\TESKA\<driver>\                driver folder (+ marker)
//   <common app data>\TESKA\<driver>\<directory>\    one per printer
//   <common app data>\TESKA\<driver>\_common\        shared
//
// Deletion never follows a link: a link found inside the storage tree is
// removed itself, the folder it points to is left alone.
#include <cstdint>
#include <string>
#include <vector>

#include "FolderTree.h"
#include "SecurityDescriptor.h"

class CriticalSection;
class PrinterHandle;

// Makes the root, the driver folder and its marker file; with a printer also
// the printer's folder and the common folder. A printer keeps the directory
// name it has when that folder still exists (so a driver upgrade keeps its
// users' files); otherwise it gets a new one, written as PrinterDirectoryName.
// Returns the printer's directory name ("" without a printer or driver name).
std::u16string PrepareLocalStorage(const std::u16string& driverName, PrinterHandle* printer, CriticalSection* lock);

// Deletes one printer's folder, or the whole driver folder for an empty
// directory name. Nothing for an empty driver name or a directory name that
// is not a plain folder name.
void RemoveLocalStorageFolder(const std::u16string& driverName, const std::u16string& printerDirectoryName);

// The clean-up pass: every sub-folder of the driver folder that no local or
// connected printer of the driver names is deleted (only when empty with
// onlyEmpty). Nothing is deleted when the printers cannot be listed, or, with
// onlyEmpty off, when any printer of the driver could not be read.
void DeleteObsoleteLocalStorage(const std::u16string& driverName, CriticalSection* lock, bool onlyEmpty);

// Starts one clean-up pass on its own thread and returns once the thread has
// its parameters (at most 10 s). A pass of a driver that is running already,
// in any process, makes the new thread do nothing.
void StartLocalStorageCleanUp(const std::u16string& driverName, CriticalSection* lock, bool onlyEmpty);
// Waits until no clean-up pass of this module is at work and then until
// their threads have ended (module unload); false when some pass was still at
// work after the time given.
bool WaitForLocalStorageCleanUps(uint32_t milliseconds);

// Writes a file under its path's mutex with an optional access list; missing
// folders are made.
bool WriteFileLocked(const std::u16string& path, const std::vector<uint8_t>& bytes,
                     const std::vector<AceEntry>* access);

// The driver event: level 1-3 records name the driver. Event 1 prepares the
// driver folder, event 2 deletes it. TRUE unless an error was raised.
int HandleDriverEvent(uint32_t event, uint32_t level, const void* driverInfo);
