// The image-processing interface: handle, chain building and the entry
// points, each a boundary that turns every error into a result of 0.
#include "ImageProcessing.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "IsmFilterChain.h"

namespace {

// Kept per thread, so a failure on one thread does not replace the text another thread is about to
// read.
thread_local std::string gLastError;

// domain_error derives from std::exception, so inside boundary() it takes the first catch: the
// result is 0 and the handle stays usable.
void fail(const char* text) { throw std::domain_error(text); }

CISMInterface* live(IsmHandle handle) {
  if (!handle || !handle->object) {
    fail("ISM Handle invalid");
  }
  return handle->object;
}

// Runs an operation: standard errors give 0 and leave the handle as it is;
// anything else deletes the interface and empties the handle.
template <typename Body>
int boundary(IsmHandle handle, Body body) {
  try {
    return body() ? 1 : 0;
  } catch (const std::exception& e) {
    gLastError = e.what();
    return 0;
  } catch (...) {
    gLastError = "unknown error";
    if (handle) {
      delete handle->object;
      handle->object = nullptr;
    }
    return 0;
  }
}

}  // namespace

// The pointer refers to the thread's own string and may dangle once another error is stored on
// that thread; copy the text to keep it.
const char* ISM_LastError() { return gLastError.c_str(); }

// Positions and sizes cross the entry points as raw bits, not as converted numbers: 1.0f travels
// as 0x3F800000, and ISM_Ent_BeginImage copies the bits back into a float.
uint32_t ISM_FloatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The output stage is built first because the filter takes a raw pointer to it as its next stage.
// Mode 1 groups adjacent images, mode 3 cuts blocks, and in other modes the records go straight to
// the output stage.
IsmFilterChain::IsmFilterChain(const IsmParam& p) : param(p) {
  output = std::make_unique<IsmOutputStage>(&param);
  switch (param.mode) {
    case 1:
      filter = std::make_unique<IsmGroupingFilter>(&param, output.get());
      break;
    case 3:
      filter = std::make_unique<IsmBlockFilter>(&param, output.get());
      break;
    default:
      break;
  }
  first = filter ? filter.get() : output.get();
}

// The filter goes before the output stage it points to. Destroying the output stage can still call
// the hook, so that comes last.
IsmFilterChain::~IsmFilterChain() {
  first = nullptr;
  filter.reset();
  output.reset();
}

CISMInterface::CISMInterface(const IsmParam& p) : param(p), chain(p) {}

IsmHandle ISM_Ent_Create(const IsmParam* param) {
  try {
    if (!param || !param->beginImage || !param->transferImage || !param->endImage) {
      fail("Invalid Parameter");
    }
    IsmHandle handle = new (std::nothrow) IsmHandleCell;
    if (!handle) {
      fail("Bad Allocation ISM handle.");
    }
    // A failed construction is not passed on: the cell comes back with a null object and the
    // reason in gLastError. Callers therefore have to test handle->object as well as the handle.
    try {
      handle->object = new CISMInterface(*param);
    } catch (const std::exception&) {
      gLastError = "Bad Allocation CISMInterface.";
    }
    return handle;
  } catch (const std::exception& e) {
    gLastError = e.what();
    return nullptr;
  }
}

// Deletes the interface and then the cell, so the handle is dangling after a result of 1. A cell
// without an object gives 0 and is not deleted.
int ISM_Ent_Destroy(IsmHandle handle) {
  try {
    if (!handle) {
      fail("ISM Handle invalid");
    }
    if (!handle->object) {
      fail("CISMInterface instance invalid");
    }
    delete handle->object;
    handle->object = nullptr;
    delete handle;
    return 1;
  } catch (const std::exception& e) {
    gLastError = e.what();
    return 0;
  } catch (...) {
    return 0;
  }
}

int ISM_Ent_BeginImage(IsmHandle handle, int32_t colourMapping, int32_t colourDepth, int32_t compression,
                       int32_t rowAlignment, int32_t sourceWidth, int32_t sourceHeight, uint32_t x, uint32_t y,
                       uint32_t width, uint32_t height, int32_t flag, IsmExtParam* ext) {
  return boundary(handle, [&] {
    IsmFilterChain& chain = live(handle)->chain;
    if (!chain.first) {
      fail("Next Filter handle invalid");
    }
    // The arguments are stored in the chain, not on the stack, and stay there until the next
    // BeginImage overwrites them.
    IsmBeginImage& b = chain.beginArgs;
    b.colourMapping = colourMapping;
    b.colourDepth = colourDepth;
    b.compression = compression;
    b.rowAlignment = rowAlignment;
    b.sourceWidth = sourceWidth;
    b.sourceHeight = sourceHeight;
    std::memcpy(&b.x, &x, 4);
    std::memcpy(&b.y, &y, 4);
    std::memcpy(&b.width, &width, 4);
    std::memcpy(&b.height, &height, 4);
    b.flag = flag;
    b.hExtParam = ext;
    // The filters report failure as false; turning it into an exception lets boundary() give the 0
    // and record the text in one place.
    if (!chain.first->BeginImage(&b)) {
      fail("Next Filte call error");
    }
    return true;
  });
}

int ISM_Ent_TransferImage(IsmHandle handle, uint32_t startLine, uint32_t lineCount, uint32_t byteLength,
                          uint8_t* rows) {
  return boundary(handle, [&] {
    IsmFilterChain& chain = live(handle)->chain;
    if (!chain.first) {
      fail("Next Filter handle invalid");
    }
    chain.transferArgs = IsmTransferImage{startLine, lineCount, byteLength, rows};
    if (!chain.first->TransferImage(&chain.transferArgs)) {
      fail("Next Filte call error");
    }
    return true;
  });
}

int ISM_Ent_EndImage(IsmHandle handle) {
  return boundary(handle, [&] {
    IsmFilterChain& chain = live(handle)->chain;
    if (!chain.first) {
      fail("Next Filter handle invalid");
    }
    if (!chain.first->EndImage()) {
      fail("Next Filte call error");
    }
    return true;
  });
}

int ISM_Ent_Flush(IsmHandle handle) {
  return boundary(handle, [&] {
    IsmFilterChain& chain = live(handle)->chain;
    // Called before every paint: with nothing held there is nothing to do.
    if (chain.first && !chain.first->idle() && !chain.first->Flush()) {
      fail("Next Filte call error");
    }
    return true;
  });
}
