/*
 * Serves validation, plug-ins and attribute values of one printer through two metadata objects
 * that are built when first needed. validation_ is made in mode 1, where the capabilities client
 * gets no plug-ins, and answers the paper, media type and attribute queries; plugins_ is made in
 * mode 0 and supplies the plug-in folder. Both use the one binding in dll_. Exceptions are caught
 * in the public calls and become null, false or an empty string.
 */
#include "MetadataInterface.h"

#include "CapsDBDll.h"
#include "CapsDBIF.h"
#include "CriticalSection.h"
#include "Encrypt.h"
#include "JobInfoFormatter.h"
#include "MetaData.h"
#include "MetaDataSources.h"
#include "PluginIF.h"
#include "Printer.h"
#include "PrinterDriverInfo.h"
#include "Validation.h"

MetadataInterface::MetadataInterface(HMODULE module, CriticalSection* moduleLock, std::shared_ptr<TlsAccess> tls,
                                     std::shared_ptr<Printer> printer, std::shared_ptr<PrinterDriverInfo> driverInfo,
                                     std::shared_ptr<Encrypt> encrypt)
    : module_(module),
      moduleLock_(moduleLock),
      tls_(std::move(tls)),
      printer_(std::move(printer)),
      driverInfo_(std::move(driverInfo)),
      encrypt_(std::move(encrypt)) {}

MetadataInterface::~MetadataInterface() {
  // The sources hold a pointer to the validation metadata, so they go first.
  validationSources_.reset();
  validation_.reset();
}

// Does nothing once validation_ exists; after a failure the next call tries again.
bool MetadataInterface::makeValidationMetadata() {
  if (validation_) return true;
  try {
    if (!printer_) return false;
    if (!dll_) dll_ = CreateCapsDBDll(module_);  // one binding for both metadata objects
    if (!dll_) return false;
    validation_.reset(CreateMetaData(module_, moduleLock_, printer_->getPrinterHandle(), 1, dll_.get()));
    if (validation_) validationSources_.reset(new MetaDataSources(validation_.get()));
  } catch (...) {
    // If the sources could not be allocated, the metadata is dropped too, so a non-null
    // validation_ implies non-null validationSources_.
    validation_.reset();
  }
  return validation_ != nullptr;
}

bool MetadataInterface::validateDevmode(const DrvDevmode_S* input, DrvDevmode_S* output) {
  try {
    // "Bad Allocation : MetaDataIF(for Validation).\r\n"
    if (!makeValidationMetadata() || !driverInfo_) return false;
    std::u16string printerName, driverName;
    driverInfo_->getPrinterName(printerName);
    driverInfo_->getDriverName(driverName);
    // The validator lives for this call only, while the metadata it reads through
    // validationSources_ stays for the next one.
    std::unique_ptr<ValidationIF> validation =
        CreateValidation(module_, moduleLock_, encrypt_.get(), printer_->getPrinterHandle(), printerName, driverName,
                         validationSources_.get(), 0);
    if (!validation) return false;
    return validation->convert(input, output);
  } catch (...) {
    return false;
  }
}

// The folder belongs to plugins_, so the caller must not delete it. Null is also the answer when
// no plug-ins are configured.
PluginIF* MetadataInterface::getPluginFolder() {
  try {
    if (!plugins_) {
      if (!printer_) return nullptr;
      if (!dll_) dll_ = CreateCapsDBDll(module_);
      if (!dll_) return nullptr;
      plugins_.reset(CreateMetaData(module_, moduleLock_, printer_->getPrinterHandle(), 0, dll_.get()));
      if (!plugins_) return nullptr;
    }
    PluginIF* folder = plugins_->getPluginFolder(0);
    // The plug-ins' job objects, for every loaded plug-in, at every call.
    if (folder) folder->createJobObject(nullptr, 1, nullptr, nullptr);
    return folder;
  } catch (...) {
    return nullptr;
  }
}

PaperDB* MetadataInterface::getPaperDB() {
  try {
    return makeValidationMetadata() ? validation_->getPaperDB() : nullptr;
  } catch (...) {
    return nullptr;
  }
}

MediaTypeDB* MetadataInterface::getMediaTypeDB() {
  try {
    return makeValidationMetadata() ? validation_->getMediaTypeDB() : nullptr;
  } catch (...) {
    return nullptr;
  }
}

// Copies the names once. A list that came out empty is read again at the next call, and records
// without text are skipped.
void MetadataInterface::fillAttributeNames() {
  if (!attributes_.empty() || !validation_) return;
  CapsDBIF* caps = validation_->getCapsDB(0);
  if (!caps) return;
  for (const CdbNameRecord* node = caps->getAttributeNameList(); node; node = node->next)
    if (node->text) attributes_.emplace_back(node->text);
}

// Does not create the validation metadata: it returns false until another call, such as
// validateDevmode() or getPaperDB(), has done so.
bool MetadataInterface::appendAttributeValues(JobInfoFormatter* formatter) {
  try {
    if (!formatter || !validation_) return false;
    CapsDBIF* caps = validation_->getCapsDB(0);
    if (!caps) return false;
    fillAttributeNames();
    bool result = false;
    for (const std::u16string& name : attributes_) {
      char16_t* value = caps->getItemCurrentValue(name.c_str());
      if (!value) continue;
      // The value is copied and given back before add() runs, so an exception from add() cannot
      // skip the release.
      const std::u16string copy(value);
      caps->releaseStream(value);
      result = formatter->add(name, copy);
    }
    return result;
  } catch (...) {
    return false;
  }
}

// Creates the metadata if needed, unlike appendAttributeValues(). The client is asked only for
// names on the attribute list; an unknown name and an attribute without a value both give an empty
// string.
std::u16string MetadataInterface::getAttributeValue(const std::u16string& name) {
  std::u16string result;
  try {
    if (!makeValidationMetadata()) return result;
    CapsDBIF* caps = validation_->getCapsDB(0);
    if (!caps) return result;
    fillAttributeNames();
    bool known = false;
    for (const std::u16string& attribute : attributes_) known = known || attribute == name;
    if (!known) return result;
    if (char16_t* value = caps->getItemCurrentValue(name.c_str())) {
      result = value;
      caps->releaseStream(value);
    }
  } catch (...) {
    result.clear();
  }
  return result;
}
