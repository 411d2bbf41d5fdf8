/*
 * Turns a walk over named nodes into the content of a tree, a text or a list view. beginWalk
 * resets the state, addNode takes one node at a time, and endWalk delivers what the text and list
 * hooks gathered. Those two skip the first node of each walk.
 */
#include "ConfigListHooks.h"

#include "ListViewComponent.h"
#include "StringUtil.h"
#include "TextComponent.h"
#include "TreeViewComponent.h"

namespace {
const char16_t kLineEnd[] = u"\r\n";
const char16_t kColons[] = u":\uFF1A";
}  // namespace

void TreeViewHook::beginWalk() {
  if (tree_) tree_->clearTree();
}

void TreeViewHook::addNode(const std::u16string& path, const std::u16string& name, const std::u16string& text) {
  if (tree_) tree_->insertItem(path, name, text);
}

void TextViewHook::beginWalk() {
  if (!text_) return;
  collected_.clear();
  skipNext_ = true;
}

void TextViewHook::addNode(const std::u16string& path, const std::u16string&, const std::u16string& text) {
  if (!text_) return;
  if (skipNext_) {
    skipNext_ = false;
    return;
  }
  if (indent_) {
    // "/heading" is the first level: two parts, no indent.
    const int64_t spaces = 2 * static_cast<int64_t>(SplitString(path, u"/", true).size()) - 4;
    // "/heading/item" has three parts and gets 2 spaces. The signed type matters for a one-part
    // path, which gives -2 and no indent.
    if (spaces > 0) collected_.append(static_cast<size_t>(spaces), u' ');
  }
  collected_ += text + kLineEnd;
}

void TextViewHook::endWalk() {
  // A walk that collected nothing leaves the earlier text standing.
  if (!text_ || collected_.empty()) return;
  std::u16string text = collected_;
  if (EndsWith(text, kLineEnd)) text.resize(text.size() - 2);
  if (text == shown_) return;
  text_->setText(text);
  shown_ = text;
}

void ListViewHook::beginWalk() {
  if (!list_) return;
  skipNext_ = true;
  // A label left without its value by the last walk does not pair with this one's first node.
  pendingKey_.clear();
  pendingLabel_.clear();
  list_->clearRows();
}

void ListViewHook::addNode(const std::u16string&, const std::u16string& name, const std::u16string& text) {
  if (!list_) return;
  if (skipNext_) {
    skipNext_ = false;
    return;
  }
  if (firstKey_.empty()) firstKey_ = name;
  // Nodes come in pairs, label then value: a filled pendingKey_ means this node is the value.
  // "Size:" followed by "A4" becomes one row, keyed by the label's name.
  if (!pendingKey_.empty()) {
    list_->addRow(pendingKey_, {pendingLabel_, text});
    pendingKey_.clear();
    pendingLabel_.clear();
    return;
  }
  pendingKey_ = name;
  pendingLabel_ = TruncateAtAnyOf(text, kColons);
}

void ListViewHook::endWalk() {
  if (!list_) return;
  list_->fitColumns();
  list_->selectRow(firstKey_);
  firstKey_.clear();
}
