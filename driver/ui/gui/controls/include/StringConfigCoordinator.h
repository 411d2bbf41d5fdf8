// A text kept outside the settings, at a resource URI of the user's storage
// (a stored comment, a remembered entry), bound to an edit box or a read-only
// text: the limits come from the screen definition, each typed change is
// stored at once, and the refused words are read from their own URI.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "Coordinator.h"

class EditBoxAdapter;
class GuiComponent;
class LocalStorage;

class StringConfigCoordinator : public Coordinator {
 public:
  struct Limits {
    std::u16string charType = u"nocheck";
    int32_t minimum = 0;
    int32_t maximum = 2048;
    bool required = false;
  };
  static std::shared_ptr<StringConfigCoordinator> create(const std::u16string& name, std::shared_ptr<DataModel> model,
                                                         HWND screen, std::shared_ptr<LocalStorage> storage,
                                                         const std::u16string& resourceUri, const Limits& limits,
                                                         const std::u16string& ngWordsUri);
  StringConfigCoordinator(std::u16string name, std::shared_ptr<DataModel> model, HWND screen,
                          std::shared_ptr<LocalStorage> storage, std::u16string resourceUri, Limits limits,
                          std::u16string ngWordsUri);

  void update() override;
  // A typed change: stored at once when it differs, then every coordinator
  // of the screen hears of it.
  void onNotify(int32_t event, void* data) override;
  void onValueChanged() override;
  std::u16string getClassName() override { return u"StringConfigCoordinator"; }
  // Kept once.
  virtual void setControlAdapter(const std::shared_ptr<EditBoxAdapter>& adapter);
  // Shows the text at the URI, or the lines of the list there (each ending
  // in CR LF) when it holds no text.
  virtual void loadText(const std::u16string& uri);
  // Kept once; a null component is refused ("whole_gui is NULL.").
  virtual void setWholeGui(const std::shared_ptr<GuiComponent>& component);

  const std::u16string& cachedText() const { return cachedText_; }

 private:
  void loadNgWords();

  std::shared_ptr<EditBoxAdapter> adapter_;
  std::shared_ptr<LocalStorage> storage_;
  std::shared_ptr<GuiComponent> wholeGui_;
  std::u16string cachedText_;
  std::u16string resourceUri_;
  std::u16string ngWordsUri_;
  Limits limits_;
};
