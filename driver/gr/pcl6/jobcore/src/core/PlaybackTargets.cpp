// The draw-command targets of the playback a document's pages go to.
#include "CgmCommandTarget.h"
#include "DrawCommand.h"
#include "JobCore.h"
#include "PaperSortOutput.h"

std::unique_ptr<CgmCommandTarget> MakePlaybackTarget(bool reversed, const PrintJobRecord* job,
                                                     const XLStreamRef& stream, PluginIF* plugins,
                                                     PMS::PrintMode* printMode) {
  if (reversed) return std::make_unique<PaperSortOutput>(job, printMode, plugins, stream);
  return std::make_unique<CgmCommandTarget>(job, printMode, plugins, stream);
}
