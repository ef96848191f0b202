// FileDocument: construction, identity, deletion, messages and the log.
#include "document/file_document.h"

#include "document/document_list.h"
#include "document/document_reaper.h"
#include "document/messages.h"

namespace kv {

namespace {

// The process-wide identifier counter: the first document gets 1.
std::atomic<std::uint32_t> lastDocumentId{0};

}  // namespace

std::unique_ptr<FileDocument> FileDocument::Create(DocumentWindow* window, const DocumentServices& services) {
  std::unique_ptr<FileDocument> document(new FileDocument(window, services));
  if (window != nullptr) window->AttachDocument(document.get(), document->Id());
  return document;
}

FileDocument::FileDocument(DocumentWindow* window, const DocumentServices& services)
    : services_(services), window_(window) {
  if (services_.makeParseRunner) runner_ = services_.makeParseRunner(*this);
  // fetch_add returns the previous count, so the first document gets 0 + 1 = 1 and the next gets
  // 2; the constructor runs before Create attaches the window, so AttachDocument sees the final
  // identifier.
  id_.store(lastDocumentId.fetch_add(1) + 1, std::memory_order_release);
  log_.SetListener(window);
  if (services_.makeRegions) regions_ = services_.makeRegions(*this);
  if (services_.makeReferences) references_ = services_.makeReferences(*this);
  if (services_.makeStringScan) stringScan_ = services_.makeStringScan(*this);
  if (services_.makeFindResults) findResults_ = services_.makeFindResults(*this);
}

// A destroying delete receives the object still whole, so Detach can cut the window, the list and
// the identifier before deciding whether the destruction can happen on this thread.
void FileDocument::operator delete(FileDocument* document, std::destroying_delete_t) {
  document->Detach();
  if (!document->ActivitiesRunning()) {
    document->~FileDocument();
    ::operator delete(document);
    return;
  }
  // The lambda holds only the raw pointer; on the reaper thread the destructor's resets join the
  // runner and scans, and only then is the memory freed.
  ReleaseLater([document] {
    document->~FileDocument();
    ::operator delete(document);
  });
}

void FileDocument::WaitForReleasedDocuments() { WaitForReleased(); }

void FileDocument::Detach() {
  // The window is being destroyed with us: nothing may reach it any more.
  log_.SetListener(nullptr);
  ReleaseWindow();
  closing_.store(true, std::memory_order_release);
  finds_[0].abort = true;
  finds_[1].abort = true;
  if (list_ != nullptr) list_->Remove(this);
  // The identifier becomes 0 after the list removal, so exported calls made by identifier are
  // refused from here on.
  id_.store(0, std::memory_order_release);
}

bool FileDocument::ActivitiesRunning() const {
  return (runner_ != nullptr && runner_->Running()) || (references_ != nullptr && references_->IsActive()) ||
         (stringScan_ != nullptr && stringScan_->IsActive()) || (findResults_ != nullptr && findResults_->IsActive());
}

FileDocument::~FileDocument() {
  Detach();
  // Activities end first, while everything they use still stands.
  runner_.reset();
  stringScan_.reset();
  references_.reset();
  findResults_.reset();
  savedState_.reset();
  decoder_.reset();
  regions_.reset();
}

FileDocument* FileDocument::FindDocument(std::uint32_t id) { return OpenDocuments().FindDocument(id); }

void FileDocument::ReleaseWindow() {
  // Taking the lock waits out any worker that is inside WithWindow, so the window is never used
  // after this returns.
  std::lock_guard<std::mutex> guard(windowMutex_);
  window_ = nullptr;
}

void FileDocument::DeliverToWindow(const Message& message, Route route) {
  WithWindow([&](DocumentWindow& window) { window.Deliver(message, route); });
}

void FileDocument::Notify(std::uint32_t message, std::uint64_t wParam, std::intptr_t lParam, bool windowFirst) {
  DeliverToWindow(Message{message, wParam, lParam}, windowFirst ? Route::kWindowFirst : Route::kDescendantsFirst);
}

void FileDocument::Log(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  log_.LogV(0, false, format, args);
  va_end(args);
}

void FileDocument::LogShown(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  log_.LogV(0, true, format, args);
  va_end(args);
}

void FileDocument::LogError(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  log_.LogV(kLogStyleError, false, format, args);
  va_end(args);
}

StringW FileDocument::FileName() const {
  // The open file object wins, then the parse record's name; with neither, the name is empty.
  if (file_ != nullptr) return file_->FileName();
  return record_ != nullptr ? record_->FileName() : StringW();
}

int FileDocument::NameAt(Address address, char16_t* out, int capacity) const {
  // A capacity below 1 leaves no room for the terminator, so nothing is written.
  if (out == nullptr || capacity < 1) return 0;
  LockGuard guard(names_.Lock());
  const char16_t* name = names_.ScatteredNameText(address);
  int length = 0;
  if (name != nullptr) {
    // The copy stops one short of capacity so that the terminator fits: with capacity 4 and the
    // name "main", "mai" is copied and 3 is returned.
    while (name[length] != 0 && length < capacity - 1) {
      out[length] = name[length];
      ++length;
    }
  }
  out[length] = 0;
  return length;
}

}  // namespace kv
