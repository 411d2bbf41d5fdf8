/*
 * Puts the foundation's Encrypt object behind the JobCodeClient interface, so that callers depend
 * on the interface alone. The wrapper owns the object and passes the arguments and result of each
 * translation on unchanged.
 */
#include "JobCodeClient.h"

#include "Encrypt.h"

namespace {

class EncryptJobCodeClient : public JobCodeClient {
 public:
  explicit EncryptJobCodeClient(std::unique_ptr<Encrypt> client) : client_(std::move(client)) {}
  bool translateA(const std::vector<uint8_t>& source, std::vector<uint8_t>& output) override {
    return client_->translateA(source, output);
  }
  bool translateB(const std::string& source, std::vector<uint8_t>& output) override {
    return client_->translateB(source, output);
  }
  bool translateC(const std::u16string& userName, const std::string& source, const std::u16string& key,
                  std::vector<uint8_t>& output) override {
    return client_->translateC(userName, source, key, output);
  }

 private:
  std::unique_ptr<Encrypt> client_;
};

}  // namespace

std::unique_ptr<JobCodeClient> JobCodeClient::create(HMODULE module) {
  std::unique_ptr<Encrypt> client = Encrypt::create(module);
  // The wrapper uses its client without a check, so it must never be built around null.
  if (!client) return nullptr;
  return std::unique_ptr<JobCodeClient>(new EncryptJobCodeClient(std::move(client)));
}
