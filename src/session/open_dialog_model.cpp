/*
 * Holds the open-file dialog's state over a shared OpenRecord. SetFileName empties both lists,
 * checks the file and fills the main list from the parser list's probe offers, and SelectMain
 * rebuilds the second list and the controls from the chosen offer's record. Each selection and
 * base edit recomputes the ready and base-valid flags that OkEnabled combines. Accept loads the
 * selected main parser's structures, then moves the offer's record and the chosen parsers into the
 * OpenRecord and empties the lists, so a new SetFileName is needed before another Accept can
 * succeed.
 */
#include "session/open_dialog_model.h"

#include "parsers/sture_definitions.h"

#include "document/parse_record.h"
#include "foundation/path_text.h"
#include "parsers/file_parser.h"
#include "parsers/file_parser_list.h"
#include "platform/mapped_file.h"
#include "session/saved_state.h"

namespace kv {
namespace {

StringW ItemText(const BFileParser& parser) {
  StringW text = parser.Title();
  if (parser.IsBusy()) text += kBusySuffix;
  return text;
}

}  // namespace

OpenDialogModel::OpenDialogModel(const FileParserList& parsers, OpenRecord& open) : parsers_(parsers), open_(open) {}

OpenDialogModel::~OpenDialogModel() = default;

void OpenDialogModel::Begin() {
  // The remembered name goes into the recent files before the refresh, even when that file no
  // longer exists.
  open_.recentFiles.Add(open_.fileName);
  SetFileName(open_.fileName);
}

void OpenDialogModel::ClearLists() {
  mainItems_.clear();
  secondItems_.clear();
  selectedMain_ = -1;
  selectedSecond_ = 0;
  controls_ = OpenControls{};
  baseValid_ = false;
  parserReady_ = false;
}

void OpenDialogModel::SetFileName(const StringW& fileName) {
  // Clearing first means a missing file leaves empty lists, selection -1 and OK disabled.
  ClearLists();
  fileName_ = fileName;
  fileProblem_ = MappedFile::OpenProblem(TextToPath(fileName));
  fileExists_ = fileProblem_.empty();
  // The saved-state offer is re-checked before the early return, so a missing file also withdraws
  // it.
  UpdateStateOffer();
  if (!fileExists_) return;
  for (ParserOffer& offer : parsers_.ProbeFile(fileName)) {
    mainItems_.push_back(MainParserItem{ItemText(*offer.parser), offer.parser, std::move(offer.record)});
  }
  // The main parser chosen last is matched by pointer, else the first offer is taken; with no
  // offers the index is -1, SelectMain ignores it and the selection stays -1.
  std::int32_t chosen = mainItems_.empty() ? -1 : 0;
  for (std::size_t i = 0; i < mainItems_.size(); ++i) {
    if (mainItems_[i].parser == open_.lastMainParser) {
      chosen = static_cast<std::int32_t>(i);
      break;
    }
  }
  SelectMain(chosen);
}

void OpenDialogModel::SelectMain(std::int32_t index) {
  if (index < 0 || index >= static_cast<std::int32_t>(mainItems_.size())) return;
  selectedMain_ = index;
  MainParserItem& item = mainItems_[static_cast<std::size_t>(index)];
  // Every selection is remembered in the OpenRecord, so the next dialog preselects this parser.
  open_.lastMainParser = item.parser;
  secondItems_.clear();
  // Entry 0 is always "(none)" with a null parser, which is why FindSecond starts at 1 and why
  // "(none)" never blocks readiness.
  secondItems_.push_back(SecondParserItem{kNoSecondParserItem, nullptr});
  for (BFileParser* second : parsers_.SecondParsersFor(*item.parser)) {
    secondItems_.push_back(SecondParserItem{ItemText(*second), second});
  }
  selectedSecond_ = 0;
  controls_ = ControlsFor(*item.record);
  // A negative proposed base counts as invalid until a valid text is entered.
  baseValid_ = item.record->BaseAddress() >= 0;
  UpdateReady();
}

std::int32_t OpenDialogModel::FindMain(const StringW& title) const {
  for (std::size_t i = 0; i < mainItems_.size(); ++i) {
    if (mainItems_[i].parser->Title() == title) return static_cast<std::int32_t>(i);
  }
  return -1;
}

void OpenDialogModel::SelectSecond(std::int32_t index) {
  if (index < 0 || index >= static_cast<std::int32_t>(secondItems_.size())) return;
  selectedSecond_ = index;
  UpdateReady();
}

std::int32_t OpenDialogModel::FindSecond(const StringW& title) const {
  for (std::size_t i = 1; i < secondItems_.size(); ++i) {
    if (secondItems_[i].parser->Title() == title) return static_cast<std::int32_t>(i);
  }
  return -1;
}

void OpenDialogModel::UpdateReady() {
  if (selectedMain_ < 0) {
    parserReady_ = false;
    return;
  }
  const BFileParser* second = secondItems_.empty() ? nullptr : secondItems_[static_cast<std::size_t>(selectedSecond_)].parser;
  parserReady_ = !mainItems_[static_cast<std::size_t>(selectedMain_)].parser->IsBusy() &&
                 (second == nullptr || !second->IsBusy());
}

ParseRecord* OpenDialogModel::Record() const {
  return selectedMain_ < 0 ? nullptr : mainItems_[static_cast<std::size_t>(selectedMain_)].record.get();
}

void OpenDialogModel::ChooseCodeSize(std::uint16_t codeSize) { kv::ChooseCodeSize(controls_, codeSize); }

void OpenDialogModel::SetBaseText(const StringW& text) {
  controls_.baseText = text;
  const std::optional<Address> base = ParseBaseAddress(text);
  baseValid_ = base.has_value();
  // An invalid text leaves the record's previous base in place; only baseValid_ turns false and
  // disables OK.
  if (base && Record() != nullptr) Record()->SetBaseAddress(*base);
}

void OpenDialogModel::SetBigEndian(bool checked) {
  // A change is ignored while the box is disabled.
  if (controls_.bigEndianEnabled) controls_.bigEndian = checked;
}

void OpenDialogModel::SetRefers(bool checked) {
  if (controls_.refersEnabled) controls_.refers = checked;
}

void OpenDialogModel::SetStringScans(bool wideOdd, bool wideEven, bool ascii) {
  controls_.wideOdd = wideOdd;
  controls_.wideEven = wideEven;
  controls_.ascii = ascii;
}

bool OpenDialogModel::Accept() {
  structureErrors_.clear();
  // Readiness is recomputed because a parser may have become busy or free since the last
  // selection.
  UpdateReady();
  if (!OkEnabled()) return false;
  MainParserItem& item = mainItems_[static_cast<std::size_t>(selectedMain_)];
  // Structures are loaded for the checked radio; any size other than 16, 32 or 64 counts as data.
  if (!item.parser->LoadStructures(RadioCodeSize(controls_.codeSize))) {
    structureErrors_ = item.parser->Structures()->ErrorReport();
    parserReady_ = false;
    return false;
  }
  open_.recentFiles.Add(fileName_);
  open_.fileName = fileName_;
  ApplyControls(*item.record, controls_);
  // The record leaves the item here, and ClearLists then drops the items, so Record() returns null
  // afterwards.
  open_.record = std::move(item.record);
  open_.mainParser = item.parser;
  open_.secondParser = secondItems_[static_cast<std::size_t>(selectedSecond_)].parser;
  // When no saved state was offered, the flag stays true.
  open_.restoreState = !stateOffered_ || restoreState_;
  ClearLists();
  return true;
}

void OpenDialogModel::SetStateOptions(const Options* options) {
  stateOptions_ = options;
  UpdateStateOffer();
}

void OpenDialogModel::UpdateStateOffer() {
  stateOffered_ = stateOptions_ != nullptr && fileExists_ && HasSavedState(*stateOptions_, TextToPath(fileName_));
  // Each refresh checks the restore box again.
  restoreState_ = true;
}

}  // namespace kv
