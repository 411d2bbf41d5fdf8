// The job's objects as the PCL XL writer and the job ticket generator call them.
#include "JobEnvironment.h"

#include <algorithm>
#include <cstring>

#include "CriticalSection.h"
#include "Encrypt.h"
#include "JobHostObjects.h"
#include "JobTicketWrapper.h"
#include "MediaTypeDB.h"
#include "PaperDB.h"
#include "Printer.h"

// Connects the job's printer, databases and clients to the interfaces of the PCL XL writer and the
// ticket generator. PrinterStream gathers small writes in pending_ and passes them to the printer
// as one piece, keeping the byte order when a large write goes past the buffer. JobEnvironment
// owns the database adapters and the ticket factory and lists them in two tables, record_ for the
// writer and extra_ for the generator. Databases and clients are set later through those tables,
// so one environment can serve them as they change.
PrinterStream::PrinterStream(std::shared_ptr<Printer> printer) : printer_(std::move(printer)) { emptyPiece(); }

PrinterStream::~PrinterStream() {
  // A refusal cannot be reported from here; whoever needs the result calls handOn or flush first.
  try {
    handOn();
  } catch (...) {
  }
}

void PrinterStream::emptyPiece() {
  // Without a printer every write is refused: the room is empty, at the
  // piece, so that nothing ever counts as gathered.
  openRoom(pending_, printer_ ? pending_ + kPiece : pending_);
}

bool PrinterStream::handOn() {
  // Taken before emptyPiece, after which gathered() is zero. The piece is given up before the
  // write, so a refused one is not sent a second time.
  const size_t length = gathered();
  if (length == 0) return true;
  handed_ += length;
  emptyPiece();
  return printer_ && printer_->write(pending_, static_cast<uint32_t>(length));
}

bool PrinterStream::writeThrough(const uint8_t* p, size_t length) {
  while (length > 0) {
    // The writer takes 32-bit counts; nearly every write is one piece.
    uint32_t piece = static_cast<uint32_t>(std::min<size_t>(length, 0x40000000u));
    if (!printer_->write(p, piece)) return false;
    handed_ += piece;
    p += piece;
    length -= piece;
  }
  return true;
}

// Does not check the room: the caller must know that length fits into what is left of the piece.
void PrinterStream::gather(const void* bytes, size_t length) {
  uint8_t* at = roomAt();
  std::memcpy(at, bytes, length);
  openRoom(at + length, pending_ + kPiece);
}

bool PrinterStream::writeOut(const void* bytes, size_t length) {
  if (!bytes || length == 0 || !printer_) return false;
  const auto* p = static_cast<const uint8_t*>(bytes);
  if (length > kPiece - gathered()) {
    // The gathered bytes come earlier in the stream, so they go first. After that a write of up to
    // kPiece bytes is gathered, and only a longer one goes straight to the printer.
    if (!handOn()) return false;
    if (length > kPiece) return writeThrough(p, length);
  }
  gather(p, length);
  return true;
}

size_t PrinterStream::writeEach(const void* bytes, size_t width, size_t count) {
  // Multiplied in 64 bits: 65536 items of 65536 bytes would give 0 in a 32-bit size_t.
  const uint64_t length = uint64_t(width) * count;
  if (bytes && length > 0 && printer_ && length <= kPiece - gathered()) {
    gather(bytes, size_t(length));
    return count;
  }
  if (!handOn()) return 0;
  // The items go out in one write only if the printer has room for all of them; otherwise the base
  // class takes over. The result counts items, not bytes.
  if (bytes && length > 0 && length <= 0xFFFFFFFFu && printer_ && length <= printer_->room() &&
      printer_->write(bytes, static_cast<uint32_t>(length))) {
    handed_ += length;
    return count;
  }
  return XLStream::writeEach(bytes, width, count);
}

bool PrinterStream::flush() {
  const bool handed = handOn();
  // The printer is flushed even when the hand-on failed, but success needs both.
  return printer_ && printer_->flush() && handed;
}

// The paper database as the writer asks it (page-description codes) and as
// the generator asks it (sizes, areas, offsets, job commands).
class JobEnvironment::PaperForms final : public XLPaperDB, public JobPaperDB {
 public:
  // Borrowed, and null until setDatabases is called; until then each query answers false or null.
  PaperDB* db = nullptr;

  bool getPdlCode(const std::u16string& paper, int32_t& code) const override {
    return db && db->getPdlCommand(paper.c_str(), &code);
  }
  bool getPaperSize(int32_t values[2], const WCHAR* paper, int32_t unit, uint16_t flag) override {
    return db && paper && db->getPaperSizeByName(values, paper, unit, static_cast<int16_t>(flag));
  }
  bool getPrintableArea(int32_t values[2], const WCHAR* paper, int32_t unit, uint16_t flag) override {
    return db && paper && db->getPrintableSizeByName(values, paper, unit, static_cast<int16_t>(flag));
  }
  bool getPrintOffset(int32_t values[2], const WCHAR* paper, int32_t unit, uint16_t flag) override {
    return db && paper && db->getOffsetByName(values, paper, unit, static_cast<int16_t>(flag));
  }
  const WCHAR* getPaperJobCommand(const WCHAR* paper) override {
    return db && paper ? db->getJobCommand(paper) : nullptr;
  }
};

class JobEnvironment::MediaTypeForms final : public XLMediaTypeDB, public JobMediaTypeDB {
 public:
  MediaTypeDB* db = nullptr;

  bool getPdlCommand(const std::u16string& mediaType, std::u16string& command) const override {
    const char16_t* text = db ? db->getPdlCommand(mediaType.c_str()) : nullptr;
    // An unknown media type leaves command as it was.
    if (!text) return false;
    command = text;
    return true;
  }
  const WCHAR* getMediaTypeJobCommand(const WCHAR* mediaType) override {
    return db && mediaType ? db->getJobCommand(mediaType) : nullptr;
  }
};

namespace {

// One job's ticket client: the generator is asked with the job's own
// four-word record, whatever the writer hands in (the writer's words are its
// own interfaces, not the generator's).
class JobTicket final : public XLJobTicket {
 public:
  JobTicket(std::unique_ptr<JobTicketWrapper> wrapper, void* const* extra)
      : wrapper_(std::move(wrapper)), extra_(extra) {}

  const uint8_t* createCommand(int event, const std::string& settings, void* const*, int32_t& length) override {
    // Copied at each call, so the generator sees the clients set last and cannot change the job's
    // own table. Event 0 asks for the start command, any other for the end command.
    void* extra[4] = {extra_[0], extra_[1], extra_[2], extra_[3]};
    return event == 0 ? wrapper_->createStartJobCommand(settings.c_str(), extra, &length)
                      : wrapper_->createEndJobCommand(settings.c_str(), extra, &length);
  }
  void releaseCommand(const uint8_t* command) override { wrapper_->releaseCommand(command); }

 private:
  std::unique_ptr<JobTicketWrapper> wrapper_;
  // Points into the JobEnvironment, which must outlive the ticket.
  void* const* extra_;
};

}  // namespace

class JobEnvironment::TicketFactory final : public XLJobTicketFactory {
 public:
  explicit TicketFactory(void* const* extra) : extra_(extra) {}
  std::unique_ptr<XLJobTicket> create(void* handleA, void* handleB, const std::u16string& driverName,
                                      const std::u16string& folderPath) override {
    auto wrapper = CreateJobTicketWrapper(static_cast<HMODULE>(handleA), static_cast<CriticalSection*>(handleB),
                                          driverName, folderPath);
    if (!wrapper) return nullptr;
    return std::make_unique<JobTicket>(std::move(wrapper), extra_);
  }

 private:
  void* const* extra_;
};

// The factory receives only the address of extra_, so it does not matter that the table is filled
// afterwards, in the body.
JobEnvironment::JobEnvironment(HMODULE module, CriticalSection* lock)
    : paper_(std::make_unique<PaperForms>()),
      mediaType_(std::make_unique<MediaTypeForms>()),
      tickets_(std::make_unique<TicketFactory>(extra_)) {
  record_.handleA = module;
  record_.handleB = lock;
  record_.paperDB = paper_.get();
  record_.mediaTypeDB = mediaType_.get();
  record_.jobTickets = tickets_.get();
  // The cast matters: the adapter has two bases, and a void pointer made from the adapter itself
  // need not be the address of its JobPaperDB part, which is what the generator's table holds.
  extra_[0] = static_cast<JobPaperDB*>(paper_.get());
  extra_[1] = static_cast<JobMediaTypeDB*>(mediaType_.get());
}

// Defined here, where the adapter and factory classes are complete, as unique_ptr needs to delete
// them.
JobEnvironment::~JobEnvironment() = default;

// Both tables point to the adapters, so changing db reaches them without filling them again.
void JobEnvironment::setDatabases(PaperDB* paper, MediaTypeDB* mediaType) {
  paper_->db = paper;
  mediaType_->db = mediaType;
}

void JobEnvironment::setClients(Encrypt* encrypt, TrackIDProvider* trackId) {
  // The writer's record: word 5 the job-code client, word 6 the track id.
  record_.value5 = encrypt;
  record_.value6 = trackId;
  // The generator's table has the two clients in the opposite order, track id before encrypt. Both
  // are borrowed and must be set anew when the job's clients change.
  extra_[2] = trackId;
  extra_[3] = encrypt;
}
