// Opens the printer's built-in web pages in the user's browser: the address
// is the current value of the printer's port-name item. Only a host name or
// an IP address, each with an optional port, is opened.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "Coordinator.h"

class DevicePortal : public Coordinator {
 public:
  static std::shared_ptr<DevicePortal> create(const std::u16string& name, std::shared_ptr<DataModel> model);
  DevicePortal(std::u16string name, std::shared_ptr<DataModel> model)
      : Coordinator(std::move(name), std::move(model), nullptr) {}

  void update() override {}
  void onNotify(int32_t event, void* data) override;
  void onValueChanged() override {}
  std::u16string getClassName() override { return u"DevicePortal"; }

  // "http://" and the address (an IPv6 address in brackets); none for an
  // address that is not a host name or IP literal with an optional port.
  static std::optional<std::u16string> urlFor(const std::u16string& address);
};
