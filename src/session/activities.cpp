/*
 * Snapshots which kinds of work one document has running, and whether any open document has any.
 * ActivitiesOf asks each service only when the document has one, so a missing runner, reference
 * scan, string scan or find state reads as idle. AnyActivityRunning walks the list under its lock,
 * skips null entries and stops at the first document with any flag set.
 */
#include "session/activities.h"

#include <mutex>

#include "document/document_list.h"
#include "document/file_document.h"
#include "scans/find_state.h"
#include "scans/refer_scan.h"
#include "scans/scan_stringz_thread.h"

namespace kv {

DocumentActivities ActivitiesOf(const FileDocument& document) {
  DocumentActivities activities;
  activities.parse = document.Runner() != nullptr && document.Runner()->Running();
  if (const ReferScan* refers = ReferScan::Of(document)) activities.references = refers->IsActive();
  if (const ScanStringzThread* strings = ScanStringzThread::Of(document)) activities.strings = strings->Running();
  if (const FindState* finds = FindState::Of(document)) {
    for (int slot = 0; slot < 2; ++slot) activities.finds[slot] = finds->SlotRunning(slot);
  }
  return activities;
}

bool AnyActivityRunning(const DocumentList& list) {
  std::lock_guard<ReentrantLock> guard(list.Lock());
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    if (const FileDocument* document = list.At(i); document != nullptr && ActivitiesOf(*document).Any()) return true;
  }
  return false;
}

}  // namespace kv
