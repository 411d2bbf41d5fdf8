// One opened settings stream: a packed byte area holding a flat JSON object of
// setting name -> string value (UTF-8). Values are read and changed in place;
// save() (and the destructor) packs the document back into the caller's area.
// Until the first change it reads the module's parsed object of the text
// (ParsedSettings.h), afterwards its own copy.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <json/json.h>

class StreamAccess {
 public:
  // The area is not owned and must outlive the object.
  explicit StreamAccess(std::vector<uint8_t>* area);
  virtual ~StreamAccess();
  StreamAccess(const StreamAccess&) = delete;
  StreamAccess& operator=(const StreamAccess&) = delete;

  // Unpacks and parses the area; false for an empty area, one that does not
  // unpack, or a text that is not a JSON object.
  bool open();

  // The string value of the top-level member; empty when missing, not a string
  // or on any failure.
  virtual std::u16string getValue(const std::u16string& key) const;
  // Stores value as a string member; false without change for an empty key or
  // value; otherwise whether the value reads back.
  virtual bool setValue(const std::u16string& key, const std::u16string& value);
  // Member names in sorted (UTF-8 byte) order; true when there is at least one.
  virtual bool getNames(std::vector<std::u16string>& out) const;
  // When modified: the document in the compact writer's form, packed into the area.
  virtual void save();

  bool isModified() const { return modified_; }
  // Removes the top-level member; true when there was one.
  bool removeValue(const std::u16string& key);

 private:
  bool isOpen() const { return parsed_ || own_; }
  const Json::Value& document() const { return own_ ? *own_ : *parsed_; }
  // The document to change: this access's own copy, made at the first change.
  Json::Value& ownDocument();

  std::vector<uint8_t>* area_;
  std::shared_ptr<const Json::Value> parsed_;
  std::unique_ptr<Json::Value> own_;
  bool modified_ = false;
};

// Null when the area is empty or cannot be unpacked and parsed.
std::unique_ptr<StreamAccess> CreateStreamAccess(std::vector<uint8_t>* area);

// The member key of a JSON object when it holds a signed 32-bit integer; 0 otherwise.
int32_t JsonGetIntMember(const Json::Value& object, const std::u16string& key);
