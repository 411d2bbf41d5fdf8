// The draw-command targets of the playback a document's pages go to.
#include "DrawCommand.h"
#include "JobCore.h"

#if __has_include("CgmCommandTarget.h") && __has_include("PaperSortOutput.h")
#include "CgmCommandTarget.h"
#include "PaperSortOutput.h"
#define TESNAV_HAVE_PLAYBACK 1
#endif

std::unique_ptr<DrawCommand> MakePlaybackTarget(bool reversed, const PrintJobRecord* job, const XLStreamRef& stream,
                                                PluginIF* plugins, PMS::PrintMode* printMode) {
#ifdef TESNAV_HAVE_PLAYBACK
  if (reversed) return std::make_unique<PaperSortOutput>(job, printMode, plugins, stream);
  return std::make_unique<CgmCommandTarget>(job, printMode, plugins, stream);
#else
  // The playback targets are not part of this build yet: no target.
  (void)reversed, (void)job, (void)stream, (void)plugins, (void)printMode;
  return nullptr;
#endif
}
