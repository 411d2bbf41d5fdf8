// The base of the push-button factories: every button kind builds the same
// way (a plain group, the button, its balloon by the balloon mode, the
// actions behind its command, its feature picture) and differs only in
// buildButton, which reads the kind's own keys and sets the fields.
#pragma once
#include <cstdint>
#include <memory>

#include "AgentFactory.h"

class Coordinator;

class ButtonAgentFactory : public GuiAgentFactory {
 public:
  enum BalloonMode : int32_t { BalloonAuto = 0, BalloonManual = 1, BalloonNone = 2 };

  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
  // Reads the kind's keys, sets the command (and where the kind demands the
  // control id, style and balloon mode); false: no button is built.
  virtual bool buildButton(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) = 0;

 protected:
  int16_t controlId_ = -1;
  uint32_t style_ = 0;
  std::shared_ptr<Coordinator> command_;
  int32_t balloonMode_ = BalloonAuto;
};
