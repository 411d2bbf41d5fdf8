// The per-job PCL XL device and the order of the job and page steps.
#include <new>
#include <stdexcept>

#include "XLJob.h"

namespace {

using Error = std::runtime_error;

// Each thread has its own message, so a failure on one thread does not overwrite the text another
// is about to read. A later success does not clear it: the text has meaning only right after a
// call on the same thread returned 0.
thread_local std::string gLastError;

// Runs an entry point, catching every error it raises.
template <typename Body>
int guarded(Body body) {
  try {
    body();
    return 1;
  } catch (const std::exception& e) {
    gLastError = e.what();
    return 0;
  } catch (...) {
    gLastError = "unknown error";
    return 0;
  }
}

void require(bool ok, const char* message) {
  if (!ok) {
    throw Error(message);
  }
}

}  // namespace

const std::string& XL_LastJobError() { return gLastError; }

int XL_CreateDevice(XLDevice** out, XLStreamRef stream, const XLPrintMode* mode) {
  return guarded([&] {
    require(out && stream && mode, "arg is NULL.");
    XLDevice* device = new (std::nothrow) XLDevice;
    require(device != nullptr, "Error at XL_CreateDevice : memory allocate.");
    device->quality.reset(new (std::nothrow) PrintQuality());
    // Nothing owns the device yet, so it is deleted by hand before the throw. The caller's pointer
    // is written last, so a failed creation leaves it untouched.
    if (!device->quality) {
      delete device;
      throw Error("Error at XL_CreateDevice: CreatePrintQuality()");
    }
    device->stream = stream;
    // Only the pointer is kept, so the print mode must stay alive for as long as the device is
    // used.
    device->printMode = mode;
    *out = device;
  });
}

int XL_DestroyDevice(XLDevice* device) {
  return guarded([&] {
    require(device != nullptr, "arg is NULL.");
    // A job ticket client left by a failed job end is finalized here.
    delete device;
  });
}

int XL_GetJobParams(const XLPrintMode* mode, XLJobParams* params) {
  return guarded([&] {
    require(mode && params, "XL_GetJobParams() : arg is NULL.");
    uint32_t x = 0, y = 0;
    require(mode->getResolution(x, y), "XL_GetJobParams() : DeviceTag don't exist.");
    *params = XLJobParams{0, 0, x, y};
  });
}

int XL_InitJobParams(XLDevice* device) {
  return guarded([&] {
    require(device != nullptr, "arg is NULL.");
    // This call is an entry point with its own guard, so a failure comes back as 0 and not as an
    // exception. Throwing again with the stored message keeps the inner text as the reported
    // error.
    if (!XL_GetJobParams(device->printMode, &device->jobParams)) {
      throw Error(XL_LastJobError());
    }
    // Makes the next XL_StartJob write the job opening before its page.
    device->firstPage = true;
  });
}

// Runs for each page, not just once per job: the block under firstPage writes the job opening, the
// rest opens the page.
int XL_StartJob(const PrintJobRecord* job, XLDevice* device, uint32_t pageWidth, uint32_t pageHeight, int32_t offsetX,
                int32_t offsetY, const PagePaperRecord* paper) {
  return guarded([&] {
    require(device && job, "arg is NULL.");
    const XLPrintMode* mode = device->printMode;
    const XLStreamRef& s = device->stream;
    PrintQuality* q = device->quality.get();
    device->pageWidth = pageWidth;
    device->pageHeight = pageHeight;
    if (device->firstPage) {
      std::u16string driverName = XL_Setting(*mode, u"drivername");
      std::u16string folder = XL_Setting(*mode, u"printericonlocaldirpath");
      // A ticket left by an earlier attempt that failed further down is reused. If one of the
      // conditions below is missing, no ticket is made and the job is refused.
      if (!device->jobTicket) {
        if (job->handleA && job->handleB && !driverName.empty() && !folder.empty() && job->jobTickets) {
          device->jobTicket = job->jobTickets->create(job->handleA, job->handleB, driverName, folder);
        }
        require(device->jobTicket != nullptr, "Bad Allocation : JobTicketWrapper.");
      }
      require(XL_TransPJL(s, mode, device->jobTicket.get(), job, pageWidth, pageHeight), "XL_TransPJL() failed.");
      require(XLPQ_GetProtocolClass(mode, q), "XLPQ_GetProtocolClass() failed.");
      // The class holds two numbers, the first in the high 16 bits without their top bit and the
      // second in the low 16: 0x00020001 is sent as 2 and 1.
      require(XL_TransProtocol(s, (q->protocolClass >> 16) & 0x7FFF, q->protocolClass & 0xFFFF),
              "XL_TransProtocol() failed.");
      require(XL_TransBeginJob(s, device->jobParams), "XL_TransBeginJob failed.");
      // Cleared only after every job step has succeeded, so a call after a failure goes through
      // the job steps again.
      device->firstPage = false;
    }
    require(XL_GetQualityParams(mode, q), "XL_GetQualityParams failed");
    require(XL_TransBeginPage(s, mode, job, pageWidth, pageHeight, paper), "XL_TransBeginPage failed");
    if (q->protocolClass >= kClass30) {
      require(XL_TransSetNueTralGrays(s, mode), "XL_TransSetNueTralGrays failed");
      require(XL_TransSetHalftoneMethod(s, mode), "XL_TransSetHalftoneMethod failed");
    }
    require(XL_TransPageOffset(s, offsetX, offsetY), "XL_TransPageOffset failed");
  });
}

int XL_TransEndPage(XLDevice* device) {
  return guarded([&] {
    require(device != nullptr, "arg is NULL.");
    require(XL_TransEndPageBody(device->stream, device->printMode), "XL_TransEndPage() failed.");
  });
}

int XL_TransEndJob(XLDevice* device, const PrintJobRecord* job) {
  return guarded([&] {
    require(device != nullptr, "arg is NULL.");
    require(XL_TransEndJobBody(device->stream, device->printMode, device->jobTicket.get(), job),
            "XL_TransEndJob failed.");
    // Reached only when the end of the job was written; after a failure the ticket stays with the
    // device.
    device->jobTicket.reset();
  });
}

int XL_TransPassthrough(XLDevice* device, uint32_t length, const void* bytes) {
  return guarded([&] {
    require(device != nullptr, "arg is NULL.");
    require(bytes && length && device->stream->write(bytes, length), "XL_TransPassthrough() failed.");
  });
}
