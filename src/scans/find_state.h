// FindState: the find state of one document, its two slots and the Find
// command's steps after the dialog.
//
// The document makes it through DocumentServices (Make) and reaches it again
// with Of. It holds the two result lists (Find1, pane 226; Find2, pane 227),
// the pattern history with flags, and the pattern and flags of the next find.
// The Find command, as the listing window runs it:
//   1. CommandDefaults: the pattern and flags the dialog opens with (the
//      listing's highlight text makes a line find; the OEM flag follows the
//      document's string code page; the selection flag a byte selection);
//   2. the dialog (find_dialog_rules.h);
//   3. StartFind: the pattern goes into the history with its flags, the range
//      is chosen (FindRange), the find of the mode is made, "Find%d for '%s'
//      is starting ..." is logged and the find starts on its own thread.
// The range is the selection from its lower end to the end of its last line,
// or else the document's whole span; with start-at-current (and no
// selection) the cursor replaces the range end when searching up, else the
// range start (the cursor address in hex mode, the address of the cursor's
// line in line mode).
//
// Finds are owned here: each is joined after it ended (at the next start, by
// Wait, or when the state is destroyed, after cancelling both slots). The
// window hands every find message to OnFindMessage, which writes the report
// line when a slot's find has stopped. StartFind, the history and the
// parameters belong to the interface thread; the result lists lock
// themselves.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "document/document_services.h"
#include "document/message_sink.h"
#include "foundation/strings.h"
#include "foundation/types.h"
#include "scans/find_parameters_list.h"
#include "scans/find_result.h"

namespace kv {

class BFindThread;
class FileDocument;

// What the listing window knows when the Find command runs.
struct FindContext {
  StringW highlight;                       // the highlight text; empty when none
  bool hasByteSelection = false;           // the selection is a byte range
  Address selectionLow = kNoAddress;       // its lower end
  Address selectionHigh = kNoAddress;      // an address in its last line
  Address cursorAddress = kNoAddress;      // the cursor (hex mode)
  Address cursorLineAddress = kNoAddress;  // the address of the cursor's line (line mode)
};

class FindState final : public DocumentFindResults {
 public:
  explicit FindState(FileDocument& document);
  ~FindState() override;
  FindState(const FindState&) = delete;
  FindState& operator=(const FindState&) = delete;

  static std::unique_ptr<DocumentFindResults> Make(FileDocument& document);
  // The find state of document, or null when it has none.
  static FindState* Of(const FileDocument& document);

  FindResult& Result(int slotIndex) { return *results_[slotIndex & 1]; }
  FindParametersList& History() { return history_; }
  const StringW& Pattern() const { return pattern_; }
  std::uint32_t Flags() const { return flags_; }

  // Steps 1 and 2 of the Find command.
  void CommandDefaults(const FindContext& context, StringW* pattern, std::uint32_t* flags) const;
  // The rest of the Find command with the dialog's pattern and flags; false
  // when no find was started (empty pattern, a mode without a search, no
  // thread could be made).
  bool StartFind(const StringW& pattern, std::uint32_t flags, const FindContext& context);
  // The range of a find with flags; false when the document has no segment.
  static bool FindRange(FileDocument& document, std::uint32_t flags, const FindContext& context, Address* start,
                        Address* end);

  // The dialog's Cancel buttons.
  void CancelSlot(int slotIndex) { Result(slotIndex).Cancel(); }
  // Escape while a find runs: asks "Do You want cancel finding ?"; on Yes
  // cancels both slots. True when cancelled.
  bool RequestCancel();
  bool AnyRunning() const;
  // True while a find of slotIndex (0 or 1) runs.
  bool SlotRunning(int slotIndex) const;
  // Waits for every find started here to end and joins its thread.
  void Wait();

  // The window's handler of the find message: on a stop of one of this
  // document's lists, the report line. True when the message was handled.
  bool OnFindMessage(const Message& message);

  // DocumentFindResults: drops the results of slot in [start, end).
  std::int32_t RemoveRange(std::int32_t slot, Address start, Address end) override;
  bool IsActive() const override { return AnyRunning(); }

 private:
  // Joins the finds that have ended.
  void Reap();

  FileDocument& document_;
  std::unique_ptr<FindResult> results_[2];
  FindParametersList history_;
  StringW pattern_;
  std::uint32_t flags_;
  std::mutex threadsMutex_;
  std::vector<std::unique_ptr<BFindThread>> threads_;
};

}  // namespace kv
