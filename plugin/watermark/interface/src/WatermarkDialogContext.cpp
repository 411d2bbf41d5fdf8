/*
 * Gathers in one object what the watermark dialog works with: the lock, printer, parent window and
 * metadata come as plain pointers or handles that the caller has to keep alive, while the store,
 * local storage and driver information are shared pointers moved into the context.
 */
#include "WatermarkDialogContext.h"

#include <new>

std::shared_ptr<WatermarkDialogContext> WatermarkDialogContext::create(CriticalSection* lock, PrinterHandle* printer,
                                                                       std::shared_ptr<DriverInfo> driverInfo,
                                                                       std::shared_ptr<LocalStorage> localStorage,
                                                                       HWND parent, MetaDataIF* metaData,
                                                                       std::shared_ptr<WatermarkStore> store) {
  auto context = std::make_shared<WatermarkDialogContext>();
  context->lock = lock;
  context->printer = printer;
  context->parentWindow = parent;
  context->metaData = metaData;
  context->store = std::move(store);
  context->localStorage = std::move(localStorage);
  context->driverInfo = std::move(driverInfo);
  return context;
}
