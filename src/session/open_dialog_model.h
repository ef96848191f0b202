// OpenDialogModel: the open-file dialog without its window.
//
// The dialog's state and every rule it follows, so that the Qt dialog only
// mirrors it in its controls and korvane-cli opens a file with the same
// steps. One model lives for one run of the dialog; the process-wide part
// (the file name last used, the confirmed parse record, the recent files, the
// main parser chosen last) is the OpenRecord it works on.
//
// SetFileName refreshes: both parser lists are emptied, and when the name is
// a regular file every main parser is asked about it (the offers in list
// order, a busy parser's title followed by " (busy)"); the offer of the main
// parser chosen last is selected, else the first. Otherwise the list holds
// the single disabled item "(File not found)" and FileProblem says why in the
// words of the document's "Open file error" line. Selecting an offer applies
// its record: the second-parser list ("(none)" and the parsers that may follow
// it), the controls (open_rules.h). OK is enabled while the file exists, the
// chosen parsers are not busy and the base address is valid. Accept loads the
// main parser's structure definitions (their failure keeps the dialog open,
// the parser-ready condition cleared), adds the name to the recent files,
// writes the controls into the record and hands it to the OpenRecord.
//
// Interface thread only. Probing calls IKnowThisFile of each parser, which a
// script parser answers in a Lua state of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/string_list.h"
#include "session/open_rules.h"

namespace kv {

class BFileParser;
class FileParserList;
class Options;
class ParseRecord;

inline constexpr char16_t kBusySuffix[] = u" (busy)";
inline constexpr char16_t kFileNotFoundItem[] = u"(File not found)";
inline constexpr char16_t kNoSecondParserItem[] = u"(none)";
inline constexpr std::int32_t kRecentFilesCapacity = 16;

// What lives across dialogs: one per process.
struct OpenRecord {
  OpenRecord() : recentFiles(u"RecentFiles", kRecentFilesCapacity) {}

  StringW fileName;
  // The record of the last confirmed dialog, until a document takes it.
  std::unique_ptr<ParseRecord> record;
  BFileParser* mainParser = nullptr;
  BFileParser* secondParser = nullptr;
  BStringList recentFiles;
  // Preselected when it knows the next file too.
  const BFileParser* lastMainParser = nullptr;
  // The last confirmed dialog's "Restore saved state" (true when the file had
  // no state to offer).
  bool restoreState = true;
};

struct MainParserItem {
  StringW text;  // the title, " (busy)" appended while it parses elsewhere
  BFileParser* parser = nullptr;
  std::unique_ptr<ParseRecord> record;
};

struct SecondParserItem {
  StringW text;
  BFileParser* parser = nullptr;  // null for "(none)"
};

class OpenDialogModel {
 public:
  OpenDialogModel(const FileParserList& parsers, OpenRecord& open);
  ~OpenDialogModel();
  OpenDialogModel(const OpenDialogModel&) = delete;
  OpenDialogModel& operator=(const OpenDialogModel&) = delete;

  // Opening the dialog: the open record's file name, added to the recent
  // files, then a refresh.
  void Begin();
  // The file field changed (typed names after the dialog's delay, chosen
  // names at once): refresh.
  void SetFileName(const StringW& fileName);
  const StringW& FileName() const { return fileName_; }
  bool FileExists() const { return fileExists_; }
  // Why the name is not an openable file; empty when it is.
  const std::string& FileProblem() const { return fileProblem_; }

  // The main-parser list: the offers, or no item when the file does not
  // exist (the dialog then shows kFileNotFoundItem, disabled).
  const std::vector<MainParserItem>& MainItems() const { return mainItems_; }
  std::int32_t SelectedMain() const { return selectedMain_; }
  // Applies offer index (ignored outside the list).
  void SelectMain(std::int32_t index);
  // The index of the offer of the parser titled title (without the busy
  // suffix), or -1.
  std::int32_t FindMain(const StringW& title) const;

  const std::vector<SecondParserItem>& SecondItems() const { return secondItems_; }
  bool SecondListEnabled() const { return secondItems_.size() > 1; }
  std::int32_t SelectedSecond() const { return selectedSecond_; }
  void SelectSecond(std::int32_t index);
  std::int32_t FindSecond(const StringW& title) const;

  // The controls of the selected offer.
  const OpenControls& Controls() const { return controls_; }
  void ChooseCodeSize(std::uint16_t codeSize);
  // The base-address field's text changed; a valid text becomes the
  // record's base at once.
  void SetBaseText(const StringW& text);
  bool BaseValid() const { return baseValid_; }
  void SetBigEndian(bool checked);
  void SetRefers(bool checked);
  void SetStringScans(bool wideOdd, bool wideEven, bool ascii);

  // Saved states: with the options set, a file that has a state in their
  // SaverDir folder offers to restore it, checked at each refresh.
  void SetStateOptions(const Options* options);
  bool StateOffered() const { return stateOffered_; }
  bool RestoreState() const { return restoreState_; }
  void SetRestoreState(bool checked) { restoreState_ = checked; }

  bool ParserReady() const { return parserReady_; }
  bool OkEnabled() const { return fileExists_ && parserReady_ && baseValid_ && selectedMain_ >= 0; }
  // OK: false (dialog stays open) when OK is disabled or the structure
  // definitions failed to load.
  bool Accept();
  // After Accept failed on the structure definitions: their error report,
  // which the dialog shows in a text window titled ".sture file error(s)";
  // empty otherwise.
  const StringW& StructureErrors() const { return structureErrors_; }
  // The record being edited (of the selected offer); null without one.
  ParseRecord* Record() const;

 private:
  void ClearLists();
  void UpdateReady();
  void UpdateStateOffer();

  const FileParserList& parsers_;
  OpenRecord& open_;
  StringW fileName_;
  StringW structureErrors_;
  bool fileExists_ = false;
  std::string fileProblem_;
  std::vector<MainParserItem> mainItems_;
  std::int32_t selectedMain_ = -1;
  std::vector<SecondParserItem> secondItems_;
  std::int32_t selectedSecond_ = 0;
  OpenControls controls_;
  bool baseValid_ = false;
  bool parserReady_ = false;
  const Options* stateOptions_ = nullptr;
  bool stateOffered_ = false;
  bool restoreState_ = true;
};

}  // namespace kv
