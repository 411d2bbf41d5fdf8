/*
 * Plays a movie clip from storage inside a static host window, using the MCIWnd player of
 * msvfw32.dll. The player opens a file by path, so createWindow first has moviePath put a copy of
 * the clip in the common folder and then builds the host and the player in it. updateText shows
 * the window and, except in PlayBar mode, starts the clip; Loop mode adds a multimedia timer that
 * starts it again at its end. The destructor stops that timer before it closes the player the
 * timer's callback works on.
 */
#include "AnimationComponent.h"

#include <new>
#include <vector>

#include "ControlIdPool.h"
#include "DllFile.h"
#include "LocalStorage.h"
#include "MakeShared.h"
#include "ModuleConfig.h"
#include "ResourceUri.h"
#include "SharedFile.h"
#include "mmsystem.h"
#include "vfw.h"

namespace {

const char16_t* const kMovieSection = u"gui/movie";
constexpr DWORD kHostStyle = WS_CHILD | WS_VISIBLE | WS_GROUP;                               // 0x50020000
constexpr DWORD kPlayerStyle = WS_CHILD | WS_VISIBLE | MCIWNDF_NOERRORDLG | MCIWNDF_NOMENU;  // 0x50004008
// Milliseconds between two looks at the player's position.
constexpr UINT kLoopDelay = 10;

using MciWndCreate = HWND(WINAPI*)(HWND, HINSTANCE, DWORD, LPCWSTR);

// The copy's file name keeps the clip's folder, so that clips of the same
// name in two folders get copies of their own: "/" and "%" escaped as
// "%2F" and "%25" ("gui/movie" + "paper.avi" -> "gui%2Fmovie%2Fpaper.avi").
std::u16string sharedCopyName(const std::u16string& folder, const std::u16string& name) {
  std::u16string out;
  for (char16_t c : folder + u"/" + name) {
    // Escaping "%" as well keeps the names distinct: a folder "a/b" gives "a%2Fb", while one
    // really called "a%2Fb" gives "a%252Fb".
    if (c == u'%')
      out += u"%25";
    else if (c == u'/')
      out += u"%2F";
    else
      out += c;
  }
  return out;
}

// The copy is used as it is only when it holds exactly the storage's bytes:
// the shared folder is writable by every user of the printer.
bool holdsSameBytes(const std::u16string& path, const std::vector<uint8_t>& bytes) {
  ByteVector copy;
  // A copy that cannot be read counts as different, so moviePath writes it anew.
  return SharedFile::read(path, copy) && copy == bytes;
}

}  // namespace

AnimationComponent::AnimationComponent(std::u16string name, const ItemRect& rect, uint16_t controlId, HWND parent,
                                       std::shared_ptr<ControlIdPool> pool, MetaDataIF* textSource,
                                       std::shared_ptr<LocalStorage> storage, std::u16string movieName, int32_t mode)
    : GuiComponent(std::move(name), rect, controlId, parent, {}, std::move(pool), textSource),
      storage_(std::move(storage)),
      movieName_(std::move(movieName)),
      mode_(mode) {}

std::shared_ptr<AnimationComponent> AnimationComponent::create(const std::u16string& name, const ItemRect& rect,
                                                               HWND parent, const std::shared_ptr<ControlIdPool>& pool,
                                                               MetaDataIF* textSource,
                                                               std::shared_ptr<LocalStorage> storage,
                                                               const std::u16string& movieName, int32_t mode) {
  try {
    const uint16_t id = pool ? static_cast<uint16_t>(pool->acquire()) : kNoControlId;
    return makeShared(
        new AnimationComponent(name, rect, id, parent, pool, textSource, std::move(storage), movieName, mode));
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return nullptr;
  }
}

AnimationComponent::~AnimationComponent() {
  try {
    if (loopTimer_) timeKillEvent(loopTimer_);
    loopTimer_ = 0;
    if (playerWindow_) {
      SendMessageW(playerWindow_, MCI_CLOSE, 0, 0);
      SendMessageW(playerWindow_, WM_CLOSE, 0, 0);
    }
    playerWindow_ = nullptr;
  } catch (...) {
  }
}

HWND AnimationComponent::createWindow() {
  try {
    const std::u16string path = moviePath();
    // Without a clip there is no window at all, not an empty host.
    if (path.empty()) return nullptr;
    // Kept in a member, not a local, because the player's window runs code of this DLL for as long
    // as it exists.
    playerModule_ = DllFile::create(u"msvfw32.dll");
    auto createPlayer = playerModule_ ? playerModule_->function<MciWndCreate>("MCIWndCreateW") : nullptr;
    if (!createPlayer) return nullptr;
    const ItemRect& place = pixelRect();
    HWND host = CreateWindowExW(WS_EX_NOPARENTNOTIFY, u"Static", u"", kHostStyle, place.x, place.y, place.width,
                                place.height, parentWindow(),
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(getControlId())), nullptr, nullptr);
    if (!host) return nullptr;
    // Only PlayBar mode shows the player's controls, since there the user starts the clip; in the
    // other modes updateText does.
    const DWORD style = mode_ == PlayBar ? kPlayerStyle : kPlayerStyle | MCIWNDF_NOPLAYBAR;
    playerWindow_ = createPlayer(host, reinterpret_cast<HINSTANCE>(GetThisModuleHandle()), style, path.c_str());
    // The host is returned even when the player could not be made; updateText and the destructor
    // therefore test playerWindow_ themselves.
    return host;
  } catch (...) {
    return nullptr;
  }
}

void AnimationComponent::updateText() {
  try {
    show();
    if (hasMessageHandlers()) subclass();
    if (!playerWindow_ || mode_ == PlayBar) return;
    SendMessageW(playerWindow_, MCI_PLAY, 0, 0);
    if (mode_ == Loop) startLoop();
  } catch (...) {
  }
}

void AnimationComponent::startLoop() {
  if (loopTimer_) return;  // one timer at a time
  // The callback is handed the player's window, not the component, so it touches no member from
  // the timer's thread. A failed call leaves loopTimer_ at 0, and the next updateText tries again.
  loopTimer_ = timeSetEvent(kLoopDelay, 0, &AnimationComponent::onLoopTimer, reinterpret_cast<DWORD_PTR>(playerWindow_),
                            TIME_PERIODIC);
}

// On the timer's thread: the player is reached by messages only.
void CALLBACK AnimationComponent::onLoopTimer(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  HWND player = reinterpret_cast<HWND>(user);
  if (!player) return;
  const LRESULT position = SendMessageW(player, MCIWNDM_GETPOSITIONW, 0, 0);
  const LRESULT end = SendMessageW(player, MCIWNDM_GETEND, 0, 0);
  // With an end of 120, position 119 is left alone and position 120 starts the clip again.
  if (position >= end) SendMessageW(player, MCI_PLAY, 0, 0);
}

std::u16string AnimationComponent::moviePath() {
  try {
    if (!storage_) return {};
    std::u16string folder = kMovieSection;
    std::u16string name = movieName_;
    // A resource URI brings its own folder; a plain name is looked up in "gui/movie".
    if (ResourceUriResolver::isResourceUri(movieName_)) {
      const LocalUriParts parts = ResourceUriResolver::splitLocalUri(movieName_);
      folder = parts.section;
      name = parts.name;
    }
    // Checked after the split because both parts go into the storage lookup and the copy's file
    // name.
    if (!LocalStorage::isSafeSection(folder) || !LocalStorage::isSafeName(name)) return {};
    std::vector<uint8_t> bytes;
    if (!storage_->readFile(bytes, folder, name) && !storage_->readFile(bytes, folder, name + u".avi")) return {};
    if (bytes.empty()) return {};
    const std::u16string path = storage_->commonFolder() + sharedCopyName(folder, name);
    const FileDateTime archiveTime = storage_->getArchiveTime();
    // The cheap tests come first: the bytes are compared only when a copy exists and bears the
    // archive's time.
    if (SharedFile::exists(path) && FileTimeEquals(SharedFile::getTime(path), archiveTime) &&
        holdsSameBytes(path, bytes))
      return path;
    if (!SharedFile::write(path, bytes)) return {};
    // The copy takes the archive's time so that the test above can match next time; with its own
    // time it would be rewritten at each call.
    SharedFile::setTime(path, archiveTime);
    return path;
  } catch (...) {
    return {};
  }
}
