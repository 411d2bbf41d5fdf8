// The border line plug-in's instance and its per-job object.
#pragma once

#include <memory>
#include <string>

#include "PluginJob.h"
#include "TdApi.h"

// The instance returned by function 0.
class BorderLinePlugin {
 public:
  explicit BorderLinePlugin(std::u16string name) : name_(std::move(name)) {}
  virtual ~BorderLinePlugin() = default;
  virtual std::u16string getName() const { return name_; }
  virtual void setJob(std::shared_ptr<PluginJob> job) { job_ = std::move(job); }
  virtual std::shared_ptr<PluginJob> getJob() const { return job_; }

 private:
  std::u16string name_;
  std::shared_ptr<PluginJob> job_;
};

// Draws the frame on page events (event 5) when drawframeborder is "on".
class BorderLineJob : public PluginJob {
 public:
  explicit BorderLineJob(std::u16string name) : name_(std::move(name)) {}
  void handleEvent(void* instance, uint32_t event, void* cell, void* record, uint32_t length, BYTE* buffer) override;
  virtual bool drawIfEnabled(const WCHAR* name, void* context, const TdApi* table, const PluginPageInfo* page);

 private:
  static bool drawFrame(void* context, const TdApi* table, const PluginPageInfo* page);
  std::u16string name_;
};
