// The rules of the go-to, name and comment dialogs: what a go-to text names,
// the list under the go-to edit, the histories, "%A" and the name dialog's OK,
// and the comment dialog's text; every change reaches the document through
// its stores, where the saved-state journal hears it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/markup_journal.h"
#include "platform/lock.h"
#include "session/dialog_rules.h"
#include "../support/idle_document.h"

namespace kv {
namespace {

// The image base, then the starts of the code and data segments that DialogDocument maps.
constexpr Address kBase = 0x400000;
constexpr Address kCode = 0x401000;
constexpr Address kData = 0x402000;

class DialogDocument final : public test_support::IdleDocument {
 public:
  // Maps 0x200 bytes of 0x90: the first 0x100 file bytes as code at code, and the next 0x100 as
  // data at data. ok records whether Started and both mappings succeeded; the steps run in order
  // and stop at the first failure. Each test asserts ok because a constructor cannot assert.
  explicit DialogDocument(Address code = kCode, Address data = kData)
      : IdleDocument(::testing::TempDir() + "korvane-dialogs-XXXXXX", std::vector<std::uint8_t>(0x200, 0x90)) {
    Open(test_support::IdleServices(), 32, 0, kBase);
    ok = Started() && Code(code, 0, 0x100) && Data(data, 0x100, 0x100);
  }
  bool ok = false;
};

// A journal that copies every change it hears. A null text or newText pointer is stored as an
// empty string, so entries can be compared.
struct Recorder final : MarkupJournal {
  struct Entry {
    MarkupKind kind;
    MarkupOp op;
    Address address;
    std::u16string text;
    std::u16string newText;
  };
  void OnMarkupChange(const MarkupChange& change) override {
    entries.push_back({change.kind, change.op, change.address, change.text != nullptr ? change.text : u"",
                       change.newText != nullptr ? change.newText : u""});
  }
  std::vector<Entry> entries;
};

// Builds an expected list of texts in the given order.
std::vector<StringW> Texts(std::initializer_list<const char16_t*> texts) {
  std::vector<StringW> result;
  for (const char16_t* text : texts) result.emplace_back(text);
  return result;
}

// Copies a list's entries in index order so they can be compared.
std::vector<StringW> Entries(const BStringList& list) {
  std::vector<StringW> result;
  for (std::int32_t i = 0; i < list.Count(); ++i) result.push_back(list.At(i));
  return result;
}

TEST(GoToRulesTest, ATextStartingWithADigitIsTheWholeTextAsAHexNumber) {
  struct Case {
    const char16_t* text;
    bool ok;
    std::int64_t value;
  };
  // A leading digit makes the whole text one hex number. A 0x or 0X prefix and backticks between
  // digit groups are accepted, so 1`40000000 reads as 0x140000000. Seventeen digits fit when the
  // first is 0: 0ffffffff`ffffffff fills all 64 bits and reads as -1. 1ffffffffffffffff does not
  // fit.
  const Case cases[] = {
      {u"401000", true, 0x401000},
      {u"0x401000", true, 0x401000},
      {u"0X1f", true, 0x1F},
      {u"1`40000000", true, 0x140000000},
      {u"0ffffffff`ffffffff", true, -1},
      {u"0O", false, 0},         // the letter O is no digit
      {u"12 34", false, 0},      // a number field would stop at the blank
      {u"0x", false, 0},
      {u"1ffffffffffffffff", false, 0},  // past 64 bits
      {u"abc", false, 0},        // a letter first: a name, not a number
      {u"", false, 0},
  };
  // value is compared only when reading succeeds.
  for (const Case& c : cases) {
    std::int64_t value = 0;
    EXPECT_EQ(ReadGoToNumber(c.text, value), c.ok) << StringW(c.text).ToUtf8();
    if (c.ok) {
      EXPECT_EQ(value, c.value) << StringW(c.text).ToUtf8();
    }
  }
}

TEST(GoToRulesTest, TheTargetIsANumberOrANameThatLeadsIntoASegment) {
  DialogDocument doc;
  ASSERT_TRUE(doc.ok);
  ASSERT_TRUE(doc.Doc().Names().AddName(kCode + 0x10, u"start"));
  ASSERT_TRUE(doc.Doc().Names().AddName(0x900000, u"outside"));
  ASSERT_TRUE(doc.Doc().Names().AddName(kData, u"table.entry"));
  // Clears the log of the setup's messages, so the final check covers only the GoToTarget calls.
  doc.ForgetLog();
  struct Case {
    const char16_t* text;
    Address address;
  };
  // A number inside a segment is the address itself. A number outside every segment is added to
  // kBase: 0x400000 + 0x1010 = kCode + 0x10. 500000 lands in no segment either way. A name leads
  // to its address only when that address is in a segment, so "outside" at 0x900000 gives
  // kNoAddress.
  const Case cases[] = {
      {u"401010", kCode + 0x10},
      {u"40`2010", kData + 0x10},
      {u"1010", kCode + 0x10},  // outside every segment: an offset from the base
      {u"start", kCode + 0x10},
      {u"table", kData},        // matches table.entry, as the name store says
      {u"outside", kNoAddress},
      {u"Start", kNoAddress},   // names compare exactly
      {u"nothing", kNoAddress},
      {u"500000", kNoAddress},
      {u"0O", kNoAddress},
      {u"", kNoAddress},
  };
  for (const Case& c : cases) EXPECT_EQ(GoToTarget(doc.Doc(), c.text), c.address) << StringW(c.text).ToUtf8();
  // Validating on every key writes nothing to the log.
  EXPECT_TRUE(doc.Log().empty());
}

TEST(GoToRulesTest, TheListHoldsTheNamesContainingTheTextInStoreOrder) {
  DialogDocument doc;
  ASSERT_TRUE(doc.ok);
  BName& names = doc.Doc().Names();
  // All five names sit at kCode. Matching is case-sensitive, so "Alpha" is left out of the "alpha"
  // list. The order is the store's, not the order added: gamma, added first, comes last.
  for (const char16_t* name : {u"gamma", u"beta_alpha", u"Alpha", u"alpha", u"alp"}) ASSERT_TRUE(names.AddName(kCode, name));
  EXPECT_EQ(GoToList(doc.Doc(), u"alpha").entries, Texts({u"alpha", u"beta_alpha"}));
  EXPECT_EQ(GoToList(doc.Doc(), u"a").entries, Texts({u"Alpha", u"alp", u"alpha", u"beta_alpha", u"gamma"}));
  const DialogList none = GoToList(doc.Doc(), u"delta");
  EXPECT_TRUE(none.entries.empty());
  EXPECT_FALSE(none.cut);
}

TEST(GoToRulesTest, TheListStopsAtItsLimitAndSaysSo) {
  GlobalName names;
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(names.AddName(i, StringW::Printf(u"n%02d", i).c_str()));
  // Fifty matches over a limit of 20 keep the first twenty in store order and set cut. A limit
  // equal to the match count keeps all fifty with cut false, so cut means matches were dropped.
  const DialogList cut = NamesContaining(names, u"n", 20);
  ASSERT_EQ(cut.entries.size(), 20u);
  EXPECT_TRUE(cut.cut);
  EXPECT_EQ(cut.entries.front(), u"n00");
  EXPECT_EQ(cut.entries.back(), u"n19");
  const DialogList exact = NamesContaining(names, u"n", 50);
  EXPECT_EQ(exact.entries.size(), 50u);
  EXPECT_FALSE(exact.cut);
}

// The list is refilled on every key; a library's names must not stall it.
TEST(GoToRulesTest, AListOverThreeHundredThousandNamesIsOnePass) {
  // texts must outlive load, which holds only their c_str pointers until LoadNames has run.
  GlobalName names(300000);
  std::vector<StringW> texts;
  std::vector<BName::NameLoad> load;
  texts.reserve(300000);
  for (int i = 0; i < 300000; ++i) texts.push_back(StringW::Printf(u"fn_%08X", 0x10000000 + i * 16));
  for (int i = 0; i < 300000; ++i) load.push_back({0x10000000 + i * 16, kNameKindFunction, texts[i].c_str()});
  ASSERT_TRUE(names.LoadNames(load.data(), load.size()));
  // Every name contains "fn_", so the default limit kGoToListLimit is reached and cut is set.
  const DialogList wide = NamesContaining(names, u"fn_");
  EXPECT_EQ(wide.entries.size(), kGoToListLimit);
  EXPECT_TRUE(wide.cut);
  // 0x10000000 + 10815 * 16 = 0x1002A3F0, so exactly one name contains this text.
  const DialogList one = NamesContaining(names, u"1002A3F0");
  EXPECT_EQ(one.entries, Texts({u"fn_1002A3F0"}));
  EXPECT_FALSE(one.cut);
}

TEST(GoToRulesTest, OkPutsTheTextInFrontOfTheHistoryCutAtHistorySize) {
  DialogDocument doc;
  ASSERT_TRUE(doc.ok);
  ASSERT_TRUE(doc.Doc().Names().AddName(kCode + 4, u"start"));
  // The history holds three texts. Each accepted text goes to the front, a text already present
  // moves there instead of repeating, and a text with no target is not kept. Entries are the typed
  // texts, such as "start", not addresses.
  doc.Doc().GetOptions().General.HistorySize.Set(3);
  EXPECT_EQ(AcceptGoTo(doc.Doc(), u"401000"), kCode);
  EXPECT_EQ(AcceptGoTo(doc.Doc(), u"start"), kCode + 4);
  EXPECT_EQ(AcceptGoTo(doc.Doc(), u"402000"), kData);
  EXPECT_EQ(AcceptGoTo(doc.Doc(), u"401000"), kCode);  // moves to the front
  EXPECT_EQ(AcceptGoTo(doc.Doc(), u"nothing"), kNoAddress);  // not remembered
  EXPECT_EQ(Entries(doc.Doc().GoToHistory()), Texts({u"401000", u"402000", u"start"}));
  // An empty text lists the history itself.
  EXPECT_EQ(GoToList(doc.Doc(), u"").entries, Texts({u"401000", u"402000", u"start"}));
  EXPECT_EQ(AcceptGoTo(doc.Doc(), u"402010"), kData + 0x10);
  // 402010 enters at the front, and "start", the oldest, falls off.
  EXPECT_EQ(Entries(doc.Doc().GoToHistory()), Texts({u"402010", u"401000", u"402000"}));
  // Lowering the size to 1 keeps only the newest accepted text.
  doc.Doc().GetOptions().General.HistorySize.Set(1);
  EXPECT_EQ(AcceptGoTo(doc.Doc(), u"start"), kCode + 4);
  EXPECT_EQ(Entries(doc.Doc().GoToHistory()), Texts({u"start"}));
}

TEST(NameRulesTest, PercentAStandsForTheAddressText) {
  struct Case {
    const char16_t* typed;
    const char16_t* expanded;
  };
  // Each %A becomes the address text. %a, a trailing % and the first % of %%A are kept as typed,
  // so no escape exists for a percent sign.
  const Case cases[] = {
      {u"fn_%A", u"fn_00401000"}, {u"%A_%A", u"00401000_00401000"}, {u"%a", u"%a"},
      {u"x%", u"x%"},             {u"%%A", u"%00401000"},           {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandAddressMarks(c.typed, u"00401000"), c.expanded) << StringW(c.typed).ToUtf8();
}

TEST(NameRulesTest, OkNamesAnAddressRenamesAndRemovesThroughTheStore) {
  DialogDocument doc;
  ASSERT_TRUE(doc.ok);
  GlobalName& names = doc.Doc().Names();
  ASSERT_TRUE(names.AddName(kData, u"taken"));
  Recorder journal;
  doc.Doc().AttachJournal(&journal);
  const DIZA_POS body{kCode, 0xA0000000};

  // A fresh dialog shows the eight-digit address text in its title and proposes addr_ followed by
  // it. oldName is empty because kCode has no name yet.
  const NameDialog fresh = OpenNameDialog(doc.Doc(), kCode, body);
  EXPECT_EQ(fresh.title, u"Name @ 00401000");
  EXPECT_EQ(fresh.proposed, u"addr_00401000");
  EXPECT_TRUE(fresh.oldName.empty());
  struct Case {
    const char16_t* typed;
    bool ok;
  };
  // An empty text, a name already held by kData, a text with a blank and this %A form are refused;
  // fn_%A and the proposal are accepted.
  for (const Case& c : {Case{u"", false}, Case{u"%A_x", false}, Case{u"taken", false}, Case{u"a b", false},
                        Case{u"fn_%A", true}, Case{u"addr_00401000", true}}) {
    EXPECT_EQ(NameDialogAccepts(names, fresh, c.typed), c.ok) << StringW(c.typed).ToUtf8();
  }
  // A refused text changes nothing. An accepted one is expanded before it is stored, giving
  // fn_00401000.
  EXPECT_FALSE(AcceptNameDialog(doc.Doc(), fresh, u"taken"));
  EXPECT_TRUE(AcceptNameDialog(doc.Doc(), fresh, u"fn_%A"));
  EXPECT_EQ(names.NameAt(kCode, 0), u"fn_00401000");

  // With a name present, the dialog proposes that name, and keeping it unchanged is accepted.
  const NameDialog named = OpenNameDialog(doc.Doc(), kCode, body);
  EXPECT_EQ(named.oldName, u"fn_00401000");
  EXPECT_EQ(named.proposed, u"fn_00401000");
  EXPECT_TRUE(NameDialogAccepts(names, named, u"fn_00401000"));  // unchanged: OK closes
  // Accepting a different text renames the entry: the old name no longer resolves to any address.
  EXPECT_TRUE(AcceptNameDialog(doc.Doc(), named, u"main"));
  EXPECT_EQ(names.NameAt(kCode, 0), u"main");
  EXPECT_EQ(names.AddressOfName(u"fn_00401000"), kNoAddress);

  const NameDialog renamed = OpenNameDialog(doc.Doc(), kCode, body);
  // For a named address, clearing the text is accepted and removes the name, unlike on the fresh
  // dialog.
  EXPECT_TRUE(NameDialogAccepts(names, renamed, u""));  // clearing a name removes it
  EXPECT_TRUE(AcceptNameDialog(doc.Doc(), renamed, u""));
  EXPECT_EQ(names.NameCountAt(kCode), 0);
  doc.Doc().AttachJournal(nullptr);

  // Set, rename and remove reach the journal as one entry each, all of them name changes at kCode.
  // The refused "taken" added no entry.
  ASSERT_EQ(journal.entries.size(), 3u);
  EXPECT_EQ(journal.entries[0].op, MarkupOp::kSet);
  EXPECT_EQ(journal.entries[0].text, u"fn_00401000");
  EXPECT_EQ(journal.entries[1].op, MarkupOp::kRename);
  EXPECT_EQ(journal.entries[1].newText, u"main");
  EXPECT_EQ(journal.entries[2].op, MarkupOp::kRemove);
  for (const Recorder::Entry& entry : journal.entries) {
    EXPECT_EQ(entry.kind, MarkupKind::kName);
    EXPECT_EQ(entry.address, kCode);
  }
  // The history keeps what OK stored, the newest first; an empty text is no entry.
  EXPECT_EQ(Entries(names.RecentNames()), Texts({u"main", u"fn_00401000"}));
}

TEST(NameRulesTest, OnANameLineTheDialogEditsThatLinesName) {
  DialogDocument doc;
  ASSERT_TRUE(doc.ok);
  GlobalName& names = doc.Doc().Names();
  ASSERT_TRUE(names.AddName(kCode, u"older"));
  ASSERT_TRUE(names.AddName(kCode, u"newer"));
  // With two names at kCode, this line word opens the dialog on "older", which NameAt lists
  // second.
  const NameDialog second = OpenNameDialog(doc.Doc(), kCode, DIZA_POS{kCode, (2u << 28) | 1});
  EXPECT_EQ(second.oldName, u"older");
  // The other name of the same address is taken as well.
  EXPECT_FALSE(NameDialogAccepts(names, second, u"newer"));
  // The rename keeps the name's place: "newer" stays first and "oldest" takes the second slot. The
  // body line opens on the first name.
  ASSERT_TRUE(AcceptNameDialog(doc.Doc(), second, u"oldest"));
  EXPECT_EQ(names.NameAt(kCode, 0), u"newer");
  EXPECT_EQ(names.NameAt(kCode, 1), u"oldest");
  EXPECT_EQ(OpenNameDialog(doc.Doc(), kCode, DIZA_POS{kCode, 0xA0000000}).oldName, u"newer");
}

TEST(NameRulesTest, AWideAddressProposesANameWithoutTheBacktick) {
  // For segments above 32 bits, the title shows the address with a backtick, while the proposal
  // and the %A expansion use the same digits without it.
  DialogDocument doc(0x140000000, 0x140001000);
  ASSERT_TRUE(doc.ok);
  const NameDialog dialog = OpenNameDialog(doc.Doc(), 0x140000000, DIZA_POS{});
  EXPECT_EQ(dialog.title, u"Name @ 01`40000000");
  EXPECT_EQ(dialog.proposed, u"addr_0140000000");
  EXPECT_TRUE(NameDialogAccepts(doc.Doc().Names(), dialog, dialog.proposed));
  EXPECT_TRUE(AcceptNameDialog(doc.Doc(), dialog, u"sub_%A"));
  EXPECT_EQ(doc.Doc().Names().NameAt(0x140000000, 0), u"sub_0140000000");
}

TEST(CommentRulesTest, OkSetsOrRemovesTheLineOrOnlineComment) {
  DialogDocument doc;
  ASSERT_TRUE(doc.ok);
  Recorder journal;
  doc.Doc().AttachJournal(&journal);
  // The title uses the eight-digit address text.
  EXPECT_EQ(CommentTitle(doc.Doc(), kCode + 2), u"Comment @ 00401002");
  doc.Doc().LineComments().SetComment(kCode, u"first\r\nsecond");
  // A stored CR LF comes back for editing as LF. The online comment at kCode starts empty.
  EXPECT_EQ(CommentForEdit(doc.Doc(), false, kCode), u"first\nsecond");
  EXPECT_EQ(CommentForEdit(doc.Doc(), true, kCode), u"");

  // true selects the online comment store, false the line comment store. An empty text removes a
  // line comment; on an address without one it records nothing.
  AcceptCommentDialog(doc.Doc(), true, kCode, u"on the line\nbelow");
  AcceptCommentDialog(doc.Doc(), false, kCode, u"");
  AcceptCommentDialog(doc.Doc(), false, kCode + 4, u"");  // nothing to remove: no change
  doc.Doc().AttachJournal(nullptr);
  EXPECT_EQ(doc.Doc().OnlineComments().GetComment(kCode), u"on the line\nbelow");
  EXPECT_EQ(doc.Doc().OnlineComments().LineCount(kCode), 1);
  EXPECT_EQ(doc.Doc().LineComments().GetComment(kCode), u"");
  ASSERT_EQ(journal.entries.size(), 3u);  // the first SetComment, then the dialog's two changes
  EXPECT_EQ(journal.entries[1].kind, MarkupKind::kOnlineComment);
  EXPECT_EQ(journal.entries[2].kind, MarkupKind::kLineComment);
  EXPECT_EQ(journal.entries[2].op, MarkupOp::kRemove);
}

TEST(BookmarkRulesTest, TheDialogShowsAndStoresNoteAndKind) {
  DialogDocument doc;
  ASSERT_TRUE(doc.ok);
  // With no bookmark at kCode, the dialog shows an empty note and kind 0.
  const BookmarkEntry none = BookmarkForDialog(doc.Doc(), kCode);
  EXPECT_TRUE(none.note.empty());
  EXPECT_EQ(none.kind, 0);
  // Kind 1 is stored with the colour the bookmark store gives that kind, and the dialog reads back
  // the same note and kind.
  AcceptBookmarkDialog(doc.Doc(), kCode, u"entry", 1);  // g
  EXPECT_EQ(doc.Doc().Bookmarks().BookmarkColour(kCode, 1), 0xFF0000);
  const BookmarkEntry green = BookmarkForDialog(doc.Doc(), kCode);
  EXPECT_EQ(green.note, u"entry");
  EXPECT_EQ(green.kind, 1);
  // A longer note than the edit allows is cut at its limit.
  const std::u16string longNote(300, u'n');
  // The 300-character note comes back exactly kBookmarkNoteLimit long, and the new kind replaces
  // the old one.
  AcceptBookmarkDialog(doc.Doc(), kCode, longNote, 3);
  const BookmarkEntry cut = BookmarkForDialog(doc.Doc(), kCode);
  EXPECT_EQ(cut.note.size(), kBookmarkNoteLimit);
  EXPECT_EQ(cut.kind, 3);
}

}  // namespace
}  // namespace kv
