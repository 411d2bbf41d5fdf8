// What every pop-up object of the module shares: the module handle, the
// module lock and the job-code client that encodes stored bytes (empty when
// it could not be made), and the dialog layer that asks the user.
#pragma once

#include <memory>

#include "windows.h"

class CriticalSection;
class Encrypt;
class PopupDialogLayer;

struct PondaEnvironment {
  HMODULE module = nullptr;
  CriticalSection* lock = nullptr;
  std::shared_ptr<Encrypt> encrypt;
  std::shared_ptr<PopupDialogLayer> dialogs;
};
