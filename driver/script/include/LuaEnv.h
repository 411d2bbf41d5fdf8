// One Lua interpreter with the program's module system around it: module
// providers, the modules being loaded, and the queue of error texts for the
// user. Made for one script run, then closed and destroyed.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FileDateTime.h"
#include "LuaModuleProvider.h"
#include "ScriptStorage.h"

class LuaEnv {
 public:
  LuaEnv(bool cacheCompiled, std::shared_ptr<ScriptStorage> storage);
  virtual ~LuaEnv();
  LuaEnv(const LuaEnv&) = delete;
  LuaEnv& operator=(const LuaEnv&) = delete;

  // Creates the state with the standard libraries; true also when it exists.
  bool open();
  // Opens the provider and registers its module names (the first provider of
  // a name keeps it). Without a state the provider is dropped.
  void addProvider(std::shared_ptr<LuaModuleProvider> provider);
  // Loads one module file (folder, file name) and runs its main chunk.
  bool loadModule(const std::u16string& folder, const std::u16string& name);
  // Loads and runs a source text (with storage) or the file at a path
  // (without), caching the compiled chunk at compiledPath when not empty.
  bool compile(const std::string& sourceOrPath, const std::u16string& compiledPath);
  FileDateTime referenceTime() const;

  bool loadProviderModule(const std::string& name);
  // (folder, name) of the innermost module being loaded, or two empty texts.
  std::pair<std::u16string, std::u16string> currentModule() const;
  // Queues the error value on top of the stack (taken off) as a user message.
  void queueLuaError();
  void queueError(const std::u16string& text);
  // Removes the newest `count` messages (-1: all).
  void dropErrors(int32_t count);
  std::u16string takeErrorText();
  void close();

  lua_State* state() const { return state_; }
  bool cacheCompiled() const { return cacheCompiled_; }
  // The storage member itself: Tesk.LocalStorage keeps its address.
  std::shared_ptr<ScriptStorage>* storageSlot() { return &storage_; }
  size_t errorCount() const { return errors_.size(); }

  // The module name of a stack entry: folder and name joined, the extension
  // dropped, "/" turned into ".".
  static std::u16string moduleName(const std::u16string& folder, const std::u16string& name);
  // Where the compiled chunk of a module file is kept.
  std::u16string compiledPath(const std::u16string& folder, const std::u16string& name) const;

 private:
  struct Source {
    std::string text;       // what is compiled
    std::string chunkName;  // the name Lua reports
    std::string digest;     // binds a compiled chunk to exactly this text
  };
  bool readSource(const std::u16string& folder, const std::u16string& name, Source& source);
  bool compileSource(const Source& source, const std::u16string& compiledPath);
  bool loadCompiledFor(const std::u16string& compiledPath, const std::string& digest);
  void writeCompiled(const std::u16string& compiledPath, const std::string& digest);
  bool runLoadedChunk();
  bool cacheUsable(const std::u16string& compiledPath) const;

  bool cacheCompiled_;
  lua_State* state_ = nullptr;
  std::deque<std::u16string> errors_;
  int32_t depth_ = 0;
  std::vector<std::shared_ptr<LuaModuleProvider>> providers_;
  std::map<std::string, std::shared_ptr<LuaModuleProvider>> modules_;
  std::shared_ptr<ScriptStorage> storage_;
  std::vector<std::pair<std::u16string, std::u16string>> moduleStack_;
};
