// What a coordinator that walks a tree of settings renders through: a walk
// begins, gives its nodes one by one (each with its slash-separated position,
// its name and its text), and ends. Each hook over a control decides what
// the control makes of the nodes; a hook without a control does nothing.
#pragma once
#include <string>

class ControlHook {
 public:
  virtual ~ControlHook() = default;
  virtual void beginWalk() = 0;
  virtual void addNode(const std::u16string& path, const std::u16string& name, const std::u16string& text) = 0;
  virtual void endWalk() = 0;
};
