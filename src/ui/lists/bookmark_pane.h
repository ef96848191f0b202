// BookmarkPane ("Bookmarks"): the document's bookmarks by address, each with
// its flag in the bookmark's colour, its address and its note. A
// double-click on the address goes there; on the note it asks editBookmark
// (the bookmark dialog, connected by the file window) for a new note and
// kind, and stores them through the bookmark store, whose journal keeps the
// change for the saved state. Reads under the bookmark store's lock.
// Interface thread.
#pragma once

#include <functional>
#include <string>

#include "document/bookmark_store.h"
#include "ui/lists/b_multi_list.h"
#include "ui/listing/zone_icons.h"
#include "ui/listing/zone_text.h"

namespace kv::ui {

class BookmarkPane final : public BMultiList {
  Q_OBJECT

 public:
  enum Column : std::uint32_t { kFlag = 1, kAddress = 2, kNote = 3 };
  // Shows the bookmark dialog for address with note and kind filled in;
  // true on OK, with the new note and kind.
  using EditBookmark = std::function<bool(Address address, std::u16string* note, std::int32_t* kind)>;

  explicit BookmarkPane(QWidget* parent = nullptr);

  void SetEditBookmark(EditBookmark edit) { edit_ = std::move(edit); }
  // The bookmark of row (a copy; its note valid while the store lives), or
  // address -1.
  BOOKMARK_DATA RowAt(std::int32_t row) const;
  std::int32_t RowCount() const override;
  ReentrantLock* Lock() const override;
  void OnRowDoubleClick(std::uint32_t column, std::int32_t row, int x) override;

 protected:
  bool FillListRow(std::int32_t row) override;
  bool RefillsOn(std::uint32_t id) const override;

 private:
  EditBookmark edit_;
  std::shared_ptr<ZoneBookmark> flag_;
  std::shared_ptr<ZoneNumberHexAdapt> address_;
  std::shared_ptr<BZoneString> note_;
};

}  // namespace kv::ui
