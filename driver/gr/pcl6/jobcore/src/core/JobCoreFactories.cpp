// The draw-command target and the page output a document gets.
#include <stdexcept>

#include "CgmCommandTarget.h"
#include "DrawCommand.h"
#include "JobCore.h"
#include "LogicalPage.h"
#include "PageOutput.h"
#include "PrintMode.h"

namespace {

std::u16string setting(const PMS::PrintMode& mode, const char16_t* name) {
  std::u16string value;
  if (!mode.getVariable(name, value)) value.clear();
  return value;
}

// Keeps a job to one drawing session: once a call of the target failed (the
// drawing interface then drops the job's PCL XL context), no further page is
// started, since a new page would open a second session in the middle of
// the stream. The drawing job is still ended, so a session that is alive
// gets its end.
class SingleSessionTarget final : public DrawCommand {
 public:
  explicit SingleSessionTarget(std::unique_ptr<DrawCommand> target) : target_(std::move(target)) {}
  // The playback's own target: the drawing calls reach it as the class it
  // is, not through a guess at what the target may be.
  explicit SingleSessionTarget(std::unique_ptr<CgmCommandTarget> playback)
      : playback_(playback.get()), target_(std::move(playback)) {}

  bool EndJob() override { return target_->EndJob(); }
  bool StartPage(const CLogicalPage& sheet) override { return !failed_ && check(target_->StartPage(sheet)); }
  bool EndPage() override { return check(target_->EndPage()); }
  bool ResetPage() override { return check(target_->ResetPage()); }
  bool SetDefaultClipPath() override { return check(target_->SetDefaultClipPath()); }
  bool SetPageOffset(float x, float y) override { return check(target_->SetPageOffset(x, y)); }
  bool SetPageScale(float x, float y) override { return check(target_->SetPageScale(x, y)); }
  bool SetPageRotate(int32_t degrees) override { return check(target_->SetPageRotate(degrees)); }
  bool SetCoordinateSystem(int32_t unit, int32_t x, int32_t y) override {
    return check(target_->SetCoordinateSystem(unit, x, y));
  }
  bool DrawFunction(const uint8_t* records, uint32_t size) override {
    return check(playback_ ? playback_->DrawFunction(records, size) : target_->DrawFunction(records, size));
  }
  bool DrawText(const records::TextRun& run) override {
    return check(playback_ ? playback_->DrawText(run) : target_->DrawText(run));
  }
  bool DrawImageRows(const records::ImageRows& rows) override {
    return check(playback_ ? playback_->DrawImageRows(rows) : target_->DrawImageRows(rows));
  }
  bool notifyEndPage(int32_t kind, const CLogicalPage& page) override {
    return check(target_->notifyEndPage(kind, page));
  }
  bool SetOutputStream(const XLStreamRef& stream, PluginIF* folder) override {
    return target_->SetOutputStream(stream, folder);
  }
  bool IsRasterMode() override { return target_->IsRasterMode(); }

  DrawCommand* target() const { return target_.get(); }

 private:
  bool check(bool ok) {
    if (!ok) failed_ = true;
    return ok;
  }
  CgmCommandTarget* playback_ = nullptr;  // target_, when it is the playback's
  std::unique_ptr<DrawCommand> target_;
  bool failed_ = false;
};

}  // namespace

bool PagesReversed(const PMS::PrintMode& mode) {
  const std::u16string fold = setting(mode, u"fold");
  return setting(mode, u"reverseorder") == u"on" ||
         (setting(mode, u"staple") == u"2atcenter" && setting(mode, u"centerstaple_reverseorder") == u"1") ||
         (setting(mode, u"multisheetfold") == u"on" &&
          (fold == u"outsidehalffold" || fold == u"rightortopoutsidespiralfold" ||
           fold == u"leftorbottomoutsidespiralfold"));
}

std::unique_ptr<DrawCommand> CreateDrawCommand(PMS::PrintMode* printMode, TESCoreSettingInfo* info,
                                               const XLStreamRef& stream, PluginIF* plugins) {
  try {
    if (!printMode || !info) throw std::runtime_error("Bad Alloc : DrawCommand.");
    const bool reversed = PagesReversed(*printMode);
    if (!info->makeTarget) {
      std::unique_ptr<CgmCommandTarget> playback =
          MakePlaybackTarget(reversed, info->jobRecord(), stream, plugins, printMode);
      if (!playback) throw std::runtime_error("Bad Alloc : DrawCommand.");
      return std::make_unique<SingleSessionTarget>(std::move(playback));
    }
    std::unique_ptr<DrawCommand> target = info->makeTarget(reversed, stream, plugins, printMode);
    if (!target) throw std::runtime_error("Bad Alloc : DrawCommand.");
    return std::make_unique<SingleSessionTarget>(std::move(target));
  } catch (...) {
    return nullptr;
  }
}

DrawCommand* InnerDrawCommand(DrawCommand* command) {
  auto* guard = dynamic_cast<SingleSessionTarget*>(command);
  return guard ? guard->target() : command;
}

std::unique_ptr<DocInfo> PageOutputFactory(PMS::PrintMode* printMode, TESCoreSettingInfo* info) {
  try {
    if (!printMode || !info) throw std::runtime_error("PrintMode Handle is NULL");
    DocumentOutput choice = ChooseDocumentOutput(*printMode);
    if (choice.kind == DocumentOutput::Repeat) return std::make_unique<RepeatPageOutput>(printMode, choice.repeatCount);
    if (choice.kind == DocumentOutput::Booklet) return std::make_unique<BookletPageOutput>(printMode, "BookletCenter");
    return std::make_unique<DirectPageOutput>(printMode);
  } catch (...) {
    return nullptr;
  }
}
