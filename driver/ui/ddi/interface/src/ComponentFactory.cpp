/*
 * Builds the metadata, validation, pop-up and dialog objects for one printer, and hands out
 * callables that run them in the order they need. Each callable captures a shared_ptr to the same
 * Shared state, so the capabilities binding and the cache of converted devmodes outlive the
 * CoreComponents object that made them. A call goes from the binding to a factory for the printer,
 * then to the metadata, then, where settings are read or written, to a validation working through
 * that metadata. Factory methods turn exceptions into null, so callers test every step. Locals are
 * declared in order of dependence and therefore destroyed users first.
 */
#include "ComponentFactory.h"

#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

#include "BuiltInGui.h"
#include "CapsDBDll.h"
#include "ConvertedDevmodes.h"
#include "DefaultUserSettings.h"
#include "Gui.h"
#include "MetaData.h"
#include "MetaDataIF.h"
#include "MetaDataSources.h"
#include "Ponda.h"
#include "PrinterHandle.h"
#include "Validation.h"

namespace {

// A validation keeps the sources it reads through; they live with it.
class OwningValidation : public ValidationIF {
 public:
  OwningValidation(std::unique_ptr<MetaDataSources> sources, std::unique_ptr<ValidationIF> inner)
      : sources_(std::move(sources)), inner_(std::move(inner)) {}
  // The inner validation was given a raw pointer to the sources, so it has to go first. Reverse
  // member order would do the same; if the members are ever reordered, these resets still keep the
  // rule.
  ~OwningValidation() override {
    inner_.reset();
    sources_.reset();
  }
  bool convert(const DrvDevmode_S* input, DrvDevmode_S* output) override { return inner_->convert(input, output); }
  bool deserialize(const DrvDevmode_S* input, DrvDevmode_S* output) override {
    return inner_->deserialize(input, output);
  }
  bool serialize() override { return inner_->serialize(); }
  bool resetToDefault(DrvDevmode_S* output) override { return inner_->resetToDefault(output); }
  void enableJobcodeStream() override { inner_->enableJobcodeStream(); }
  void enableRegistoryStream() override { inner_->enableRegistoryStream(); }
  void enablePluginStream() override { inner_->enablePluginStream(); }
  void disableJobcodeStream() override { inner_->disableJobcodeStream(); }
  void disableRegistoryStream() override { inner_->disableRegistoryStream(); }
  void disablePluginStream() override { inner_->disablePluginStream(); }

 private:
  std::unique_ptr<MetaDataSources> sources_;
  std::unique_ptr<ValidationIF> inner_;
};

// Every pointer held here is borrowed and has to outlive the factory. The objects it creates come
// back as raw pointers that the caller owns.
class ComponentFactory : public ComponentFactoryIF {
 public:
  ComponentFactory(HMODULE module, CriticalSection* lock, Encrypt* encrypt, CapsDBDll* dll, PrinterHandle* printer,
                   int32_t kind)
      : module_(module), lock_(lock), encrypt_(encrypt), dll_(dll), printer_(printer), kind_(kind) {}

  MetaDataIF* createMetaData() override {
    try {
      return CreateMetaData(module_, lock_, printer_, kind_, dll_);
    } catch (...) {
      return nullptr;
    }
  }

  // The metadata stays the caller's and must outlive the returned validation, which reads through
  // it. Callers keep to this by declaring the metadata first.
  ValidationIF* createValidation(MetaDataIF* metaData) override {
    try {
      if (!metaData) return nullptr;
      auto sources = std::make_unique<MetaDataSources>(metaData);
      // Only kind 2 turns into a last argument of 1: the pop-up path passes 2 and gets 1, while
      // the default kind 1 gives 0.
      std::unique_ptr<ValidationIF> inner =
          CreateValidation(module_, lock_, encrypt_, printer_, printer_->getPrinterName(), printer_->getDriverName(),
                           sources.get(), kind_ == 2 ? 1 : 0);
      if (!inner) return nullptr;
      return new OwningValidation(std::move(sources), std::move(inner));
    } catch (...) {
      return nullptr;
    }
  }

  Ponda* createPopupInterface() override {
    try {
      const std::u16string driver = printer_->getDriverName();
      const std::u16string name = printer_->getPrinterName();
      // Both names are required; with either one empty no pop-up client is made and the caller
      // sees null.
      if (driver.empty() || name.empty()) return nullptr;
      return CreatePonda(module_, lock_, printer_, driver, name).release();
    } catch (...) {
      return nullptr;
    }
  }

  GuiIF* createGui(MetaDataIF* metaData, UpdateDelegateIF* delegate) override {
    try {
      // The built-in dialog is tried only when Gui::create returns null. An exception from it
      // skips the fallback and ends in the catch, giving null.
      std::unique_ptr<GuiIF> gui = Gui::create(module_, lock_, printer_, metaData, delegate);
      if (!gui) gui = BuiltInGui::create(module_, lock_, printer_, metaData, delegate);
      return gui.release();
    } catch (...) {
      return nullptr;
    }
  }

 private:
  HMODULE module_;
  CriticalSection* lock_;
  Encrypt* encrypt_;
  CapsDBDll* dll_;
  PrinterHandle* printer_;
  int32_t kind_;
};

// The binding of the capabilities library, made on first use and released
// with the last builder that holds it.
class SharedCapsDBDll {
 public:
  explicit SharedCapsDBDll(HMODULE module) : module_(module) {}
  // The mutex keeps two threads from both creating the binding on first use. A failed creation
  // leaves dll_ null, so the next call tries again. The returned pointer stays owned here.
  CapsDBDll* get() {
    std::lock_guard<std::mutex> hold(guard_);
    if (!dll_) dll_ = CreateCapsDBDll(module_);
    return dll_.get();
  }

 private:
  HMODULE module_;
  std::mutex guard_;
  std::unique_ptr<CapsDBDll> dll_;
};

}  // namespace

std::unique_ptr<ComponentFactoryIF> CreateComponentFactory(HMODULE module, CriticalSection* lock, Encrypt* encrypt,
                                                           CapsDBDll* dll, PrinterHandle* printer, int32_t kind) {
  // Only these two are checked: createValidation and createPopupInterface dereference the printer
  // without testing it. The other pointers are passed on as they come.
  if (!module || !printer) return nullptr;
  return std::make_unique<ComponentFactory>(module, lock, encrypt, dll, printer, kind);
}

struct CoreComponents::Shared {
  HMODULE module;
  CriticalSection* lock;
  Encrypt* encrypt;
  SharedCapsDBDll dll;
  ConvertedDevmodes converted;
  Shared(HMODULE m, CriticalSection* l, Encrypt* e) : module(m), lock(l), encrypt(e), dll(m) {}
  // Without the capabilities binding no factory is made, so a null result can mean a failed
  // library as well as a missing module or printer.
  std::unique_ptr<ComponentFactoryIF> factory(PrinterHandle* printer, int32_t kind = 1) {
    CapsDBDll* binding = dll.get();
    if (!binding) return nullptr;
    return CreateComponentFactory(module, lock, encrypt, binding, printer, kind);
  }
};

CoreComponents::CoreComponents(HMODULE module, CriticalSection* lock, Encrypt* encrypt)
    : m_shared(std::make_shared<Shared>(module, lock, encrypt)) {}

// Runs the whole chain on every call, with no cache. A null input asks for the defaults; otherwise
// the input is converted with the plug-in stream enabled. Any object that can't be made gives
// false.
DevmodeBuilder CoreComponents::freshDevmodeBuilder() {
  std::shared_ptr<Shared> shared = m_shared;
  return [shared](PrinterHandle* printer, const DrvDevmode_S* input, DrvDevmode_S* output) {
    std::unique_ptr<ComponentFactoryIF> factory = shared->factory(printer);
    if (!factory) return false;
    std::unique_ptr<MetaDataIF> metaData(factory->createMetaData());
    if (!metaData) return false;
    std::unique_ptr<ValidationIF> validation(factory->createValidation(metaData.get()));
    if (!validation) return false;
    if (!input) return validation->resetToDefault(output);
    validation->enablePluginStream();
    return validation->convert(input, output);
  };
}

DevmodeBuilder CoreComponents::devmodeBuilder() {
  std::shared_ptr<Shared> shared = m_shared;
  DevmodeBuilder build = freshDevmodeBuilder();
  return [shared, build](PrinterHandle* printer, const DrvDevmode_S* input, DrvDevmode_S* output) {
    // Without an input there are no bytes to build a key from, and without an output there is
    // nowhere to copy a hit, so both cases bypass the cache.
    if (!input || !output) return build(printer, input, output);
    // Kept only when converting left the printer's data as it found it.
    std::vector<uint8_t> key = ConvertedDevmodes::keyOf(printer, *input);
    if (shared->converted.find(key, output)) return true;
    if (!build(printer, input, output)) return false;
    // The key is computed again because building may change the printer data it is made from. If
    // the printer has no key, both are empty and compare equal, but keep drops an empty key.
    if (ConvertedDevmodes::keyOf(printer, *input) == key) shared->converted.keep(std::move(key), *output);
    return true;
  };
}

MetaDataSource CoreComponents::metaDataSource() {
  std::shared_ptr<Shared> shared = m_shared;
  return [shared](PrinterHandle* printer) -> std::shared_ptr<MetaDataIF> {
    std::unique_ptr<ComponentFactoryIF> factory = shared->factory(printer);
    if (!factory) return nullptr;
    return std::shared_ptr<MetaDataIF>(factory->createMetaData());
  };
}

CapsDBSource CoreComponents::capsDBSource() {
  std::shared_ptr<Shared> shared = m_shared;
  return [shared](PrinterHandle* printer, const DEVMODEW* devmode, bool load) -> std::shared_ptr<CapsDBIF> {
    std::unique_ptr<ComponentFactoryIF> factory = shared->factory(printer);
    if (!factory) return nullptr;
    std::shared_ptr<MetaDataIF> metaData(factory->createMetaData());
    if (!metaData) return nullptr;
    // Without load the database is returned as the new metadata holds it. With load, the registry
    // stream and the devmode are read in first, and the database is returned whatever deserialize
    // reports.
    if (load) {
      std::unique_ptr<ValidationIF> validation(factory->createValidation(metaData.get()));
      if (!validation) return nullptr;
      const auto* input = reinterpret_cast<const PublicDevmode_S*>(devmode);
      // A devmode that isn't the driver's own is passed on as null, because its bytes can't be
      // read as a DrvDevmode_S.
      const bool ours = input && IsDriverDevmode(input);
      validation->enableRegistoryStream();
      validation->deserialize(ours ? reinterpret_cast<const DrvDevmode_S*>(devmode) : nullptr, nullptr);
    }
    CapsDBIF* caps = metaData->getCapsDB(0);
    if (!caps) return nullptr;
    // The database lives as long as the metadata that owns it.
    return std::shared_ptr<CapsDBIF>(metaData, caps);
  };
}

// The callable has no return value, so an object that can't be made is reported by throwing,
// unlike the builders above, which return false.
std::function<void(PrinterHandle*, DefaultUserSettings*)> CoreComponents::settingsSaver() {
  std::shared_ptr<Shared> shared = m_shared;
  return [shared](PrinterHandle* printer, DefaultUserSettings* settings) {
    std::unique_ptr<ComponentFactoryIF> factory = shared->factory(printer);
    if (!factory) throw std::runtime_error("Bad Allocation : ComponentFactoryIF.");
    std::unique_ptr<MetaDataIF> metaData(factory->createMetaData());
    if (!metaData) throw std::runtime_error("Bad Allocation : MetaDataIF.");
    std::unique_ptr<ValidationIF> validation(factory->createValidation(metaData.get()));
    if (!validation) throw std::runtime_error("Bad Allocation : ValidationIF.");
    if (settings) {
      // An exception while applying the settings doesn't stop the save: values set before it stay
      // in the database and are serialized with the rest.
      try {
        settings->applyToCapsDB(metaData->getCapsDB(0));
      } catch (...) {
      }
    }
    validation->enableRegistoryStream();
    validation->enableJobcodeStream();
    validation->serialize();
  };
}

// The returned factory holds a raw pointer to the binding inside Shared, so this callable or its
// CoreComponents must live as long as the factory is used.
std::function<std::unique_ptr<ComponentFactoryIF>(PrinterHandle*, int32_t)> CoreComponents::componentFactories() {
  std::shared_ptr<Shared> shared = m_shared;
  return [shared](PrinterHandle* printer, int32_t kind) { return shared->factory(printer, kind); };
}

StartDocPopup CoreComponents::startDocPopup() {
  std::shared_ptr<Shared> shared = m_shared;
  return [shared](PrinterHandle* printer, const DrvDevmode_S* devmode, const std::u16string& stamp) {
    // A missing printer or devmode means there is nothing to ask and returns quietly, whereas
    // objects that can't be created throw.
    if (!printer || !devmode) return;
    std::unique_ptr<ComponentFactoryIF> factory = shared->factory(printer, 2);
    if (!factory) throw std::runtime_error("Bad Allocation : ComponentFactoryIF.");
    std::unique_ptr<MetaDataIF> metaData(factory->createMetaData());
    if (!metaData) throw std::runtime_error("Bad Allocation : MetaData.");
    std::unique_ptr<Ponda> popup(factory->createPopupInterface());
    if (!popup) throw std::runtime_error("Bad Allocation : PondaInterface.");
    std::unique_ptr<ValidationIF> validation(factory->createValidation(metaData.get()));
    if (!validation) throw std::runtime_error("Bad Allocation : Validation.");
    // The job's own settings (with the device settings and the job codes
    // the user keeps, the job type chosen among them) are loaded before the
    // decision, so that it is made, and the dialogs shown, for what this job
    // prints with.
    validation->enableRegistoryStream();
    validation->enableJobcodeStream();
    validation->deserialize(devmode, nullptr);
    validation->disableJobcodeStream();
    validation->disableRegistoryStream();
    // The decision reads the same metadata that deserialize has just filled, which is why it can't
    // move above the loading.
    if (popup->isNeededPopup(metaData.get())) popup->popupDialog(stamp);
    // Released in the order validation, pop-up client, metadata, factory.
  };
}
