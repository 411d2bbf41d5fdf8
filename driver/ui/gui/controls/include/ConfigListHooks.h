// The hooks a configuration list renders through, one per kind of control:
// a tree of every node, indented lines of a read-only text, or rows of a
// two-column list that pair each label with the value after it. The first
// node of every walk is the list's own heading; the text and the list leave
// it out.
#pragma once
#include <memory>
#include <string>

#include "ControlHook.h"

class ListViewComponent;
class TextComponent;
class TreeViewComponent;

class TreeViewHook : public ControlHook {
 public:
  explicit TreeViewHook(std::shared_ptr<TreeViewComponent> tree) : tree_(std::move(tree)) {}
  void beginWalk() override;
  void addNode(const std::u16string& path, const std::u16string& name, const std::u16string& text) override;
  void endWalk() override {}

 private:
  std::shared_ptr<TreeViewComponent> tree_;
};

class TextViewHook : public ControlHook {
 public:
  // With indent, each level below the first under the heading adds two spaces.
  TextViewHook(std::shared_ptr<TextComponent> text, bool indent) : text_(std::move(text)), indent_(indent) {}
  void beginWalk() override;
  void addNode(const std::u16string& path, const std::u16string& name, const std::u16string& text) override;
  // The lines go to the control when there are any and they changed.
  void endWalk() override;

 private:
  std::shared_ptr<TextComponent> text_;
  std::u16string collected_;
  std::u16string shown_;
  bool skipNext_ = true;
  bool indent_;
};

class ListViewHook : public ControlHook {
 public:
  explicit ListViewHook(std::shared_ptr<ListViewComponent> list) : list_(std::move(list)) {}
  void beginWalk() override;
  // A label (cut at its colon) waits for the value node that follows it;
  // the pair becomes a row keyed by the label's name.
  void addNode(const std::u16string& path, const std::u16string& name, const std::u16string& text) override;
  // The first row is selected.
  void endWalk() override;

 private:
  std::shared_ptr<ListViewComponent> list_;
  bool skipNext_ = true;
  std::u16string pendingKey_;
  std::u16string pendingLabel_;
  std::u16string firstKey_;
};
