/*
 * Ties an edit box to a text kept in local storage under a resource URI, rather than to a setting
 * in the data model. update prepares the box with its limits and forbidden words and then loads
 * the text. Typing goes through onNotify into storage, and outside changes come back through
 * onValueChanged. cachedText_ holds the last text exchanged by these two, so neither repeats work
 * for a text it already knows.
 */
#include "StringConfigCoordinator.h"

#include <algorithm>
#include <stdexcept>

#include "DataModel.h"
#include "EditBoxComponent.h"
#include "GuiComponent.h"
#include "PickOneConfigCoordinator.h"
#include "StoredText.h"

std::shared_ptr<StringConfigCoordinator> StringConfigCoordinator::create(
    const std::u16string& name, std::shared_ptr<DataModel> model, HWND screen, std::shared_ptr<LocalStorage> storage,
    const std::u16string& resourceUri, const Limits& limits, const std::u16string& ngWordsUri) {
  return createCoordinator<StringConfigCoordinator>(name, std::move(model), screen, std::move(storage), resourceUri,
                                                    limits, ngWordsUri);
}

StringConfigCoordinator::StringConfigCoordinator(std::u16string name, std::shared_ptr<DataModel> model, HWND screen,
                                                 std::shared_ptr<LocalStorage> storage, std::u16string resourceUri,
                                                 Limits limits, std::u16string ngWordsUri)
    : Coordinator(std::move(name), std::move(model), screen),
      storage_(std::move(storage)),
      resourceUri_(std::move(resourceUri)),
      ngWordsUri_(std::move(ngWordsUri)),
      limits_(std::move(limits)) {}

// Uses adapter_ unchecked, so callers must make sure it is set.
void StringConfigCoordinator::loadNgWords() {
  adapter_->setNgWords(PickOneConfigCoordinator::readOptionList(storage_.get(), ngWordsUri_));
}

void StringConfigCoordinator::update() {
  try {
    if (wholeGui_) wholeGui_->setEnabled();
    if (!adapter_) return;
    adapter_->setCharType(limits_.charType);
    // A negative minimum becomes 0; cast directly, -1 would turn into 4294967295.
    adapter_->setLengthRange(static_cast<uint32_t>(std::max(0, limits_.minimum)),
                             static_cast<uint32_t>(limits_.maximum));
    adapter_->setRequired(limits_.required);
    loadNgWords();
    loadText(resourceUri_);
  } catch (...) {
  }
}

void StringConfigCoordinator::onNotify(int32_t, void*) {
  try {
    if (!adapter_) return;
    const std::u16string text = adapter_->getText();
    if (text == cachedText_) return;
    // Stored before the write, so that if the write leads back to onValueChanged, the text matches
    // and the box being typed in is not set again.
    cachedText_ = text;
    StoredText::write(storage_.get(), resourceUri_, text);
    // The stored text is no setting: the string features keep what the user
    // typed into them and has not yet applied.
    if (model()) model()->refresh(false, false);
  } catch (...) {
  }
}

void StringConfigCoordinator::onValueChanged() {
  try {
    // The word list is read again even if the text turns out to be unchanged.
    if (adapter_) loadNgWords();
    const std::u16string text = StoredText::read(storage_.get(), resourceUri_);
    if (text == cachedText_) return;
    cachedText_ = text;
    if (adapter_) adapter_->setText(text);
  } catch (...) {
  }
}

void StringConfigCoordinator::setControlAdapter(const std::shared_ptr<EditBoxAdapter>& adapter) {
  if (!adapter_) adapter_ = adapter;
}

void StringConfigCoordinator::loadText(const std::u16string& uri) {
  try {
    if (!adapter_) return;
    // From here on, onNotify and onValueChanged use this URI too.
    resourceUri_ = uri;
    std::u16string text = StoredText::read(storage_.get(), uri);
    // With no plain text found, the URI is read as a list and each entry becomes a line: "a" and
    // "b" give "a\r\nb\r\n".
    if (text.empty())
      for (const std::u16string& line : PickOneConfigCoordinator::readOptionList(storage_.get(), uri))
        text += line + u"\r\n";
    adapter_->setText(text);
  } catch (...) {
  }
}

void StringConfigCoordinator::setWholeGui(const std::shared_ptr<GuiComponent>& component) {
  keepWholeGui(wholeGui_, component);
}
