/*
 * Owns one Lua state, runs script modules in it and keeps their error messages for the caller.
 * loadModule() reads a source from the ScriptStorage, or from disk without one, and runs either a
 * cached compiled chunk that matches it or the source itself, which compileSource() then caches.
 * The module stack and depth counter follow nested loads: the stack names the module in messages
 * and the depth keeps a nested load from clearing earlier errors. open() must succeed before
 * providers can be added or modules loaded.
 */
#include "LuaEnv.h"

#include <cstdio>
#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}
#include <luabind/open.hpp>

#include "LuaCallFrame.h"
#include "LuaProtected.h"
#include "PathUtil.h"
#include "ScriptFiles.h"
#include "Sha1Digest.h"
#include "StringUtil.h"

namespace {

// Header of a compiled-chunk file: magic, format, then the digest of the
// source the chunk was made from, then what lua_dump wrote.
constexpr char kChunkMagic[8] = {'T', 'N', 'L', 'U', 'A', 'C', '0', '1'};
constexpr size_t kDigestSize = 20;
constexpr size_t kChunkHeaderSize = sizeof(kChunkMagic) + kDigestSize;

// The libraries of the 5.1 set: coroutine was part of the base library there,
// bit32 did not exist.
int openLibrariesStep(lua_State* L) {
  static const luaL_Reg libraries[] = {{"_G", luaopen_base},
                                       {LUA_LOADLIBNAME, luaopen_package},
                                       {LUA_COLIBNAME, luaopen_coroutine},
                                       {LUA_TABLIBNAME, luaopen_table},
                                       {LUA_IOLIBNAME, luaopen_io},
                                       {LUA_OSLIBNAME, luaopen_os},
                                       {LUA_STRLIBNAME, luaopen_string},
                                       {LUA_MATHLIBNAME, luaopen_math},
                                       {LUA_DBLIBNAME, luaopen_debug},
                                       {nullptr, nullptr}};
  // luaL_requiref with 1 also sets the global and leaves the module on the stack, hence the pop.
  for (const luaL_Reg* library = libraries; library->func; ++library) {
    luaL_requiref(L, library->name, library->func, 1);
    lua_pop(L, 1);
  }
  return 0;
}

// Serves both directions: the writer appends to bytes, while the reader hands out what follows
// offset. delivered marks that the payload has been given once, so the next read reports the end.
struct ChunkFileContext {
  LuaEnv* environment;
  std::u16string path;
  std::vector<uint8_t> bytes;
  size_t offset = 0;
  bool delivered = false;
};

// Lua reader: the whole payload in one piece, then the end.
const char* readChunkFile(lua_State* L, void* data, size_t* size) {
  ChunkFileContext* context = static_cast<ChunkFileContext*>(data);
  *size = 0;
  if (!L || !context || context->delivered || context->offset >= context->bytes.size()) return nullptr;
  context->delivered = true;
  *size = context->bytes.size() - context->offset;
  return reinterpret_cast<const char*>(context->bytes.data() + context->offset);
}

// Lua writer: collects the dump in memory.
int appendChunkBytes(lua_State* L, const void* bytes, size_t size, void* data) {
  ChunkFileContext* context = static_cast<ChunkFileContext*>(data);
  if (!L || !bytes || !context) return -1;
  const uint8_t* begin = static_cast<const uint8_t*>(bytes);
  context->bytes.insert(context->bytes.end(), begin, begin + size);
  return 0;
}

std::u16string withSlashes(const std::u16string& folder) {
  return EnsureTrailingChar(NormalizeSeparators(folder, u'/'), u'/');
}

std::u16string withBackslashes(const std::u16string& folder) {
  return EnsureTrailingChar(NormalizeSeparators(folder, u'\\'), u'\\');
}

// A text as a Lua string literal body (the %q rules of string.format).
std::string quoteForLua(const std::string& text) {
  std::string out;
  // The unsigned type matters: as negative values, bytes from 0x80 up would pass the test for
  // control characters.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      char code[8];
      // Three digits are always written, because Lua would take a following digit into a shorter
      // escape. Byte 7 before "1" becomes \0071, while \71 would be read as "G".
      std::snprintf(code, sizeof code, "\\%03u", c);
      out += code;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string digestOf(const std::string& chunkName, const std::string& text) {
  boost::uuids::detail::sha1 hash;
  // The Lua version is part of the hash, so chunks cached under another one no longer match.
  static const char kTag[] = "tesnav compiled chunk " LUA_VERSION;
  hash.process_bytes(kTag, sizeof kTag);
  hash.process_bytes(chunkName.data(), chunkName.size());
  // The zero byte parts name and text; without it "ab" with "c" and "a" with "bc" would hash
  // alike.
  hash.process_bytes("\0", 1);
  hash.process_bytes(text.data(), text.size());
  return Sha1DigestBytes(hash);
}

// Skips what luaL_loadfile skips: a byte-order mark and a first line that
// starts with "#" (its line feed is kept, so line numbers stay).
std::string fileChunkText(const std::vector<uint8_t>& bytes) {
  std::string text(bytes.begin(), bytes.end());
  size_t start = 0;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
  if (start < text.size() && text[start] == '#') {
    size_t end = text.find('\n', start);
    return end == std::string::npos ? std::string() : text.substr(end);
  }
  return text.substr(start);
}

}  // namespace

LuaEnv::LuaEnv(bool cacheCompiled, std::shared_ptr<ScriptStorage> storage)
    : cacheCompiled_(cacheCompiled), storage_(std::move(storage)) {}

LuaEnv::~LuaEnv() { close(); }

bool LuaEnv::open() {
  if (state_) return true;
  lua_State* L = luaL_newstate();
  if (!L) return false;
  // Opening libraries can raise, and an error outside a protected call would end the process.
  // state_ is set only after this has worked.
  if (!luasafe::call(L, openLibrariesStep, 0, 0)) {
    lua_close(L);
    return false;
  }
  luabind::open(L);
  state_ = L;
  return true;
}

void LuaEnv::addProvider(std::shared_ptr<LuaModuleProvider> provider) {
  if (!state_ || !provider) return;
  provider->open(state_);
  providers_.push_back(provider);
  // emplace keeps an existing entry, so the first provider to register a name goes on serving it.
  for (const std::string& name : provider->moduleNames()) modules_.emplace(name, provider);
}

bool LuaEnv::loadProviderModule(const std::string& name) {
  auto found = modules_.find(name);
  if (found == modules_.end() || !state_) return false;
  return found->second->loadModule(state_, name);
}

std::pair<std::u16string, std::u16string> LuaEnv::currentModule() const {
  if (moduleStack_.empty()) return {};
  return moduleStack_.back();
}

// Takes the error value off the stack and queues it under the current module's path. A value that
// is no string is popped and not queued.
void LuaEnv::queueLuaError() {
  if (!state_) return;
  LuaArgFrame frame(state_, LuaArgFrame::Stack);
  frame.fetch(1);
  if (!frame.isString(0)) return;
  std::u16string message;
  if (!moduleStack_.empty()) message = moduleStack_.back().first + moduleStack_.back().second + u" :\n";
  std::u16string text = AnsiToWide(frame.string(0));
  WideStringList groups;
  if (RegexMatchGroups(text, u"^\\[string \".*\"\\]:(\\d+:.*)$", groups) && groups.size() > 1)
    message += u"Line " + groups[1];
  else
    message += text;
  message += u"\n";
  errors_.push_back(message);
}

void LuaEnv::queueError(const std::u16string& text) { errors_.push_back(text); }

// Drops the newest messages first; -1 drops all of them and 0 none.
void LuaEnv::dropErrors(int32_t count) {
  while (!errors_.empty() && (count == -1 || count-- > 0)) errors_.pop_back();
}

std::u16string LuaEnv::takeErrorText() {
  std::u16string text;
  for (const std::u16string& message : errors_) text += message + u"\n";
  errors_.clear();
  return text;
}

void LuaEnv::close() {
  if (state_) {
    // The state goes first, since lua_close still runs finalizers, which may need the providers.
    // Queued errors are kept and can be taken after closing.
    lua_close(state_);
    state_ = nullptr;
  }
  for (const auto& provider : providers_) provider->close();
  providers_.clear();
  modules_.clear();
}

std::u16string LuaEnv::moduleName(const std::u16string& folder, const std::u16string& name) {
  std::u16string joined = RegexReplace(withSlashes(folder) + name, u"\\.[^\\.]+$", u"");
  for (char16_t& c : joined)
    if (c == u'/') c = u'.';
  return joined;
}

// An empty result means no cache, and the callers test for that. Otherwise "main.lua" in "ui"
// becomes ui\main.luac, below the cache folder if there is a storage.
std::u16string LuaEnv::compiledPath(const std::u16string& folder, const std::u16string& name) const {
  if (!cacheCompiled_) return {};
  std::u16string relative = withBackslashes(folder) + name + u"c";
  if (storage_) return storage_->cacheFolder() + relative;
  return relative;
}

// The time that a compiled file is stamped with and later compared to: that of the archive, or of
// the source file on top of the module stack. When it changes, the cached chunk is no longer used.
FileDateTime LuaEnv::referenceTime() const {
  if (storage_) return storage_->archiveTime();
  if (!moduleStack_.empty()) return ScriptFiles::getTime(moduleStack_.back().first + moduleStack_.back().second);
  return FileDateTime();
}

bool LuaEnv::readSource(const std::u16string& folder, const std::u16string& name, Source& source) {
  std::vector<uint8_t> bytes;
  if (storage_) {
    if (!storage_->readBaseFile(folder, name, bytes)) return false;
    std::string body(bytes.begin(), bytes.end());
    // Everything from the first zero byte on is cut off.
    body = body.substr(0, body.find('\0'));
    // The prefix adds no line feed, so the line numbers in Lua's messages still fit the file.
    // quoteForLua keeps this true for any name.
    source.text = "local _MODULE = \"" + quoteForLua(WideToAnsi(moduleName(folder, name))) + "\"    " + body;
    source.chunkName = source.text;
  } else {
    std::u16string path = folder + name;
    if (!ScriptFiles::exists(path) || !ScriptFiles::read(path, bytes)) return false;
    source.text = fileChunkText(bytes);
    // The "@" tells Lua that the rest is a file name, to be shown as such in messages.
    source.chunkName = "@" + WideToAnsi(path);
  }
  return true;
}

bool LuaEnv::loadModule(const std::u16string& folder, const std::u16string& name) {
  if (!state_) {
    queueError(u"Lua state is not open.");
    return false;
  }
  // Only an outermost load starts a new error list; nested loads add to it.
  if (depth_ == 0) errors_.clear();
  ++depth_;
  // Pushed before anything is read, because referenceTime() and queueLuaError() look at the top
  // entry. Unwind takes it off again on each return path.
  moduleStack_.emplace_back(withSlashes(folder), name);
  struct Unwind {
    LuaEnv* env;
    ~Unwind() {
      env->moduleStack_.pop_back();
      --env->depth_;
    }
  } unwind{this};

  const std::u16string entryFolder = moduleStack_.back().first;
  const std::u16string compiled = compiledPath(entryFolder, name);
  Source source;
  if (!readSource(entryFolder, name, source)) {
    queueError(u"File is not found : " + entryFolder + name);
    return false;
  }
  // The digest binds a compiled chunk; without the cache there is none to bind.
  if (!compiled.empty()) source.digest = digestOf(source.chunkName, source.text);
  if (!compiled.empty() && loadCompiledFor(compiled, source.digest)) {
    if (runLoadedChunk()) return true;
    // The chunk is the compiled form of this very source: running the source
    // again would only repeat the failure and its side effects.
    queueLuaError();
    // With the file gone, the next load compiles from source again.
    ScriptFiles::remove(compiled);
    return false;
  }
  return compileSource(source, compiled);
}

bool LuaEnv::compile(const std::string& sourceOrPath, const std::u16string& compiledPath) {
  if (!state_) return false;
  Source source;
  if (storage_) {
    source.text = sourceOrPath.substr(0, sourceOrPath.find('\0'));
    source.chunkName = source.text;
  } else {
    std::vector<uint8_t> bytes;
    std::u16string path = AnsiToWide(sourceOrPath);
    if (!ScriptFiles::read(path, bytes)) {
      if (depth_ == 0) errors_.clear();
      queueError(u"cannot open " + path);
      return false;
    }
    source.text = fileChunkText(bytes);
    source.chunkName = "@" + sourceOrPath;
  }
  source.digest = digestOf(source.chunkName, source.text);
  return compileSource(source, compiledPath);
}

bool LuaEnv::compileSource(const Source& source, const std::u16string& compiled) {
  if (depth_ == 0) errors_.clear();
  ++depth_;
  bool ok = false;
  // Mode "t" accepts source text only, so a binary chunk is refused here.
  int status = luaL_loadbufferx(state_, source.text.data(), source.text.size(), source.chunkName.c_str(), "t");
  if (status == LUA_OK) {
    // Must come before the run, which consumes the function that lua_dump needs. If the chunk then
    // fails, the file is removed again below.
    if (!compiled.empty()) writeCompiled(compiled, source.digest);
    ok = runLoadedChunk();
  }
  if (!ok) {
    if (!compiled.empty()) ScriptFiles::remove(compiled);
    // A failed load and a failed run both leave one error value on the stack, which this call
    // takes off.
    queueLuaError();
  }
  --depth_;
  return ok;
}

// Consumes the function on top of the stack. All results of a successful run stay there, and a
// failure leaves the error value instead.
bool LuaEnv::runLoadedChunk() { return lua_pcall(state_, 0, LUA_MULTRET, 0) == LUA_OK; }

// Each failure here just returns: the module still runs from source, only without a new cache
// file. The function stays on the stack throughout.
void LuaEnv::writeCompiled(const std::u16string& compiled, const std::string& digest) {
  if (!lua_isfunction(state_, -1)) return;
  std::string header(kChunkMagic, sizeof kChunkMagic);
  header += digest;
  ChunkFileContext context{this, compiled, std::vector<uint8_t>(header.begin(), header.end()), 0, false};
  if (lua_dump(state_, appendChunkBytes, &context) != 0) return;
  if (storage_ && !ScriptFiles::makePrivateFolder(storage_->cacheFolder())) return;
  if (!ScriptFiles::write(compiled, context.bytes)) return;
  // Stamped last, because writing the file gives it a new time and loadCompiledFor() needs the
  // reference time.
  ScriptFiles::setTime(compiled, referenceTime());
}

// Leaves the chunk as a function on the stack when it returns true, and nothing when it returns
// false, so the caller can go on with the source. The digest must hold kDigestSize bytes.
bool LuaEnv::loadCompiledFor(const std::u16string& compiled, const std::string& digest) {
  if (!ScriptFiles::exists(compiled)) return false;
  if (!FileTimeEquals(referenceTime(), ScriptFiles::getTime(compiled))) return false;
  if (!ScriptFiles::isPrivateFile(compiled)) return false;
  ChunkFileContext context{this, compiled, {}, kChunkHeaderSize, false};
  // The header takes 8 + 20 = 28 bytes, so a file of 28 bytes has no payload and is refused.
  if (!ScriptFiles::read(compiled, context.bytes) || context.bytes.size() <= kChunkHeaderSize) return false;
  if (std::memcmp(context.bytes.data(), kChunkMagic, sizeof kChunkMagic) != 0 ||
      std::memcmp(context.bytes.data() + sizeof kChunkMagic, digest.data(), kDigestSize) != 0)
    return false;
  int status = lua_load(state_, readChunkFile, &context, WideToAnsi(compiled).c_str(), "b");
  if (status != LUA_OK) {
    lua_pop(state_, 1);
    return false;
  }
  if (!context.delivered) {
    lua_pop(state_, 1);
    return false;
  }
  return true;
}
