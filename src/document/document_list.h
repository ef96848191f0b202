// DocumentList: the open documents, in tab order, under the open-documents
// lock.
//
// The file tabs of the main window keep their documents here (the tab list
// owns the windows, the windows own the documents; this list only points to
// them). Plug-ins and scripts address a document by its identifier, and
// FindDocument searches this list under its lock; a closed document has the
// identifier 0 and is never found. A document removes itself from its list
// when it is destroyed, so the list never points to a destroyed document.
//
// OpenDocuments() is the list of the process, the one the exported functions
// search; tests may make lists of their own.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/lock.h"

namespace kv {

class FileDocument;

class DocumentList {
 public:
  DocumentList() = default;
  ~DocumentList();
  DocumentList(const DocumentList&) = delete;
  DocumentList& operator=(const DocumentList&) = delete;

  // Appends document (a document is in at most one list).
  void Add(FileDocument* document);
  // Puts replacement where document stood (Reopen keeps the tab's place).
  void Replace(FileDocument* document, FileDocument* replacement);
  void Remove(FileDocument* document);

  // The open document with identifier id, or null (id 0 finds nothing).
  FileDocument* FindDocument(std::uint32_t id) const;
  std::int32_t Count() const;
  // Document i in tab order, or null.
  FileDocument* At(std::int32_t i) const;

  ReentrantLock& Lock() const { return lock_; }

 private:
  mutable ReentrantLock lock_;
  std::vector<FileDocument*> documents_;
};

// The open documents of the process.
DocumentList& OpenDocuments();

}  // namespace kv
