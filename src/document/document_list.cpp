/*
 * Keeps document pointers in tab order under a reentrant lock, and keeps each document's list_
 * pointing at the list that holds it. Add and Replace first take a document out of any other list.
 * Remove and the destructor clear list_, and the lookups copy out a pointer under the lock.
 */
#include "document/document_list.h"

#include <algorithm>

#include "document/file_document.h"

namespace kv {

DocumentList::~DocumentList() {
  LockGuard guard(lock_);
  for (FileDocument* document : documents_) document->list_ = nullptr;
}

void DocumentList::Add(FileDocument* document) {
  if (document == nullptr) return;
  LockGuard guard(lock_);
  // A document held by another list leaves it first, taking that list's lock while this one is
  // held. A repeated Add keeps a single entry.
  if (document->list_ != nullptr && document->list_ != this) document->list_->Remove(document);
  if (std::find(documents_.begin(), documents_.end(), document) == documents_.end()) {
    documents_.push_back(document);
  }
  document->list_ = this;
}

void DocumentList::Replace(FileDocument* document, FileDocument* replacement) {
  LockGuard guard(lock_);
  auto found = std::find(documents_.begin(), documents_.end(), document);
  // When document is not listed, replacement is appended at the end instead.
  if (found == documents_.end()) {
    Add(replacement);
    return;
  }
  if (replacement->list_ != nullptr && replacement->list_ != this) replacement->list_->Remove(replacement);
  *found = replacement;
  document->list_ = nullptr;
  replacement->list_ = this;
}

void DocumentList::Remove(FileDocument* document) {
  LockGuard guard(lock_);
  auto found = std::find(documents_.begin(), documents_.end(), document);
  if (found == documents_.end()) return;
  documents_.erase(found);
  document->list_ = nullptr;
}

FileDocument* DocumentList::FindDocument(std::uint32_t id) const {
  if (id == 0) return nullptr;
  LockGuard guard(lock_);
  for (FileDocument* document : documents_) {
    if (document->Id() == id) return document;
  }
  return nullptr;
}

std::int32_t DocumentList::Count() const {
  LockGuard guard(lock_);
  return static_cast<std::int32_t>(documents_.size());
}

FileDocument* DocumentList::At(std::int32_t i) const {
  LockGuard guard(lock_);
  if (i < 0 || i >= static_cast<std::int32_t>(documents_.size())) return nullptr;
  return documents_[static_cast<std::size_t>(i)];
}

// Created on the first call and shared by every caller afterwards.
DocumentList& OpenDocuments() {
  static DocumentList list;
  return list;
}

}  // namespace kv
