// Names: the rules, both indexes, the full-stop match, rename and delete.
#include "document/global_name.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace kv {
namespace {

// The rows pin down IsValidName: a leading digit, the empty text, any code unit above 0x7F, space,
// tab and each mark listed as false are refused, while letters, digits, _, the marks ? $ # % ( ) -
// . [ ] ~ @ and 0x7F itself are accepted.
TEST(NameRules, AcceptsTheNameCharactersOnly) {
  struct Row {
    const char16_t* text;
    bool valid;
  };
  const Row rows[] = {
      {u"?Func$1", true},   {u"Start_1", true},  {u"a#b%c(d)e-f.g?h[i]j~k@l", true},
      {u"x\x7F", true},     {u"_", true},        {u"1abc", false},
      {u"9", false},        {u"a b", false},     {u"", false},
      {u"a!", false},       {u"a\"", false},     {u"a&", false},
      {u"a'", false},       {u"a*", false},      {u"a+", false},
      {u"a,", false},       {u"a/", false},      {u"a:", false},
      {u"a;", false},       {u"a<", false},      {u"a=", false},
      {u"a>", false},       {u"a\\", false},     {u"a^", false},
      {u"a`", false},       {u"a{", false},      {u"a|", false},
      {u"a}", false},       {u"a\t", false},     {u"caf\u00E9", false},
      {u"a\u0100", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(BName::IsValidName(row.text), row.valid) << StringW(row.text).ToUtf8();
  }
  // A null pointer is reported invalid rather than accepted.
  EXPECT_FALSE(BName::IsValidName(nullptr));
}

// AddName refuses an invalid text, a negative address, a null or empty text, and a text another
// address already carries; address 0 is accepted.
TEST(Names, AddNameRefusals) {
  GlobalName names;
  EXPECT_FALSE(names.AddName(0x1000, u"1abc"));
  EXPECT_FALSE(names.AddName(0x1000, u"a b"));
  EXPECT_FALSE(names.AddName(-1, u"neg"));
  EXPECT_FALSE(names.AddName(0x1000, nullptr));
  EXPECT_FALSE(names.AddName(0x1000, u""));
  EXPECT_TRUE(names.AddName(0x1000, u"?Func$1"));
  EXPECT_TRUE(names.AddName(0, u"Start_1"));
  EXPECT_FALSE(names.AddName(0x2000, u"Start_1"));  // a text names one address
  EXPECT_EQ(names.Count(), 2);
  EXPECT_EQ(names.AddressOfName(u"Start_1"), 0);
  // This prefix is what ProposedName puts before the address text when an address has no name, as
  // NameDialogRules checks.
  EXPECT_EQ(StringW(names.DefaultPrefix()), u"addr_");
}

// Several names may share one address and NameAt counts from the newest, so index 0 is the last
// one added; an index past the last name, or an address without names, yields an empty text.
TEST(Names, NewestNameFirstAtOneAddress) {
  GlobalName names;
  ASSERT_TRUE(names.AddName(0x40, u"first"));
  ASSERT_TRUE(names.AddName(0x20, u"other"));
  ASSERT_TRUE(names.AddName(0x40, u"second"));
  EXPECT_EQ(names.NameCountAt(0x40), 2);
  EXPECT_EQ(names.NameAt(0x40, 0), u"second");
  EXPECT_EQ(names.NameAt(0x40, 1), u"first");
  EXPECT_EQ(names.NameAt(0x40, 2), u"");
  EXPECT_EQ(names.NameAt(0x41, 0), u"");
  EXPECT_EQ(names.NameAt(0x20, 1), u"");  // must not run into the next address
  EXPECT_EQ(names.NameCountAt(0x30), 0);
}

// A stored name and a query match when one equals the other up to a full stop with more text after
// it: foo.bar makes foo exist, and foo makes foo.bar and foo.bar.baz resolve to it, while fo or
// foo.ba match nothing.
TEST(Names, FullStopMatchWorksBothWays) {
  GlobalName names;
  ASSERT_TRUE(names.AddName(0x100, u"foo.bar"));
  EXPECT_TRUE(names.NameExists(u"foo"));
  EXPECT_FALSE(names.AddName(0x200, u"foo"));
  EXPECT_EQ(names.AddressOfName(u"foo"), 0x100);
  EXPECT_FALSE(names.NameExists(u"fo"));
  EXPECT_FALSE(names.NameExists(u"foo.ba"));  // not a full-stop extension

  ASSERT_TRUE(names.AddName(0x300, u"foo-x"));  // sorts between foo and foo.bar
  // '-' is code unit 0x2D and '.' is 0x2E, so the lookup of foo must still reach foo.bar past
  // foo-x in the text index.
  EXPECT_EQ(names.AddressOfName(u"foo"), 0x100);

  GlobalName shorter;
  ASSERT_TRUE(shorter.AddName(0x100, u"foo"));
  ASSERT_TRUE(shorter.AddName(0x180, u"foo-x"));
  EXPECT_EQ(shorter.AddressOfName(u"foo.bar"), 0x100);
  EXPECT_FALSE(shorter.AddName(0x200, u"foo.bar"));  // would match foo
  EXPECT_EQ(shorter.AddressOfName(u"foo.bar.baz"), 0x100);
  EXPECT_FALSE(shorter.NameExists(u"foo."));  // a full stop needs more after it
  // With nothing after the stop, foo. matches no stored name, so it can be added at another
  // address and found there.
  EXPECT_TRUE(shorter.AddName(0x300, u"foo."));
  EXPECT_EQ(shorter.AddressOfName(u"foo."), 0x300);
}

// Texts sort by raw code unit with no case folding: 'B' is 0x42, '_' 0x5F and 'a' 0x61, giving B,
// _, a.
TEST(Names, TextOrderIsByCodeUnit) {
  GlobalName names;
  ASSERT_TRUE(names.AddName(1, u"a"));
  ASSERT_TRUE(names.AddName(2, u"B"));
  ASSERT_TRUE(names.AddName(3, u"_"));
  EXPECT_EQ(StringW(names.ByTextAt(0).text), u"B");
  EXPECT_EQ(StringW(names.ByTextAt(1).text), u"_");
  EXPECT_EQ(StringW(names.ByTextAt(2).text), u"a");
}

TEST(Names, RenameKeepsKindAndPlaceAndEmptyDeletes) {
  GlobalName names;
  ASSERT_TRUE(names.AddName(0x10, u"fn_0010", kNameKindFunction));
  ASSERT_TRUE(names.AddName(0x10, u"later"));
  ASSERT_TRUE(names.RenameName(u"fn_0010", u"Main"));
  EXPECT_EQ(names.NameAt(0x10, 1), u"Main");  // still the older name
  // The kind given to AddName travels with the stored text, so KindOf still reads it after the
  // rename.
  EXPECT_EQ(BName::KindOf(names.NameTextAt(0x10, 1)), kNameKindFunction);
  EXPECT_EQ(names.AddressOfName(u"fn_0010"), kNoAddress);
  EXPECT_EQ(names.AddressOfName(u"Main"), 0x10);
  // A rename is refused when the new text is invalid or the old text names nothing.
  EXPECT_FALSE(names.RenameName(u"Main", u"1bad"));
  EXPECT_FALSE(names.RenameName(u"missing", u"x"));

  // An empty new text deletes the name, leaving the newer name alone at the address.
  ASSERT_TRUE(names.RenameName(u"Main", u""));
  EXPECT_EQ(names.Count(), 1);
  EXPECT_EQ(names.NameCountAt(0x10), 1);
  EXPECT_EQ(names.NameAt(0x10, 0), u"later");
  EXPECT_EQ(names.AddressOfName(u"Main"), kNoAddress);
  EXPECT_TRUE(names.DeleteName(u"later"));
  EXPECT_FALSE(names.DeleteName(u"later"));
  EXPECT_EQ(names.Count(), 0);
  EXPECT_EQ(names.NameCountAt(0x10), 0);
}

// Only a printable kind is kept: 'F' stays, while the control code 7 and the value 0x100 read back
// as a space.
TEST(Names, KindOutsidePrintableIsBlank) {
  GlobalName names;
  ASSERT_TRUE(names.AddName(1, u"a", u'F'));
  ASSERT_TRUE(names.AddName(2, u"b", 7));
  ASSERT_TRUE(names.AddName(3, u"c", 0x100));
  EXPECT_EQ(BName::KindOf(names.NameTextAt(1, 0)), u'F');
  EXPECT_EQ(BName::KindOf(names.NameTextAt(2, 0)), u' ');
  EXPECT_EQ(BName::KindOf(names.NameTextAt(3, 0)), u' ');
}

// Both indexes stay consistent with a simple model under random operations.
TEST(Names, IndexesAgreeWithAModel) {
  GlobalName names(64);  // small chunks: the indexes cross chunk borders
  std::multimap<Address, std::u16string> model;
  std::mt19937 random(7);
  for (int step = 0; step < 3000; ++step) {
    const Address address = random() % 200;
    // Texts are n plus two letters, 676 in all, over 200 addresses, so repeated texts and shared
    // addresses happen often; none holds a full stop, so plain equality in the model gives the
    // expected answer.
    const std::u16string text = u"n" + std::u16string(1, u'a' + random() % 26) + std::u16string(1, u'a' + random() % 26);
    // Actions 0 and 1 add, so about half the steps add; 2 deletes and 3 looks up.
    const int action = random() % 4;
    bool taken = false;
    for (const auto& entry : model) taken |= entry.second == text;
    if (action < 2) {
      EXPECT_EQ(names.AddName(address, text.c_str()), !taken);
      if (!taken) model.emplace(address, text);
    } else if (action == 2) {
      EXPECT_EQ(names.DeleteName(text.c_str()), taken);
      for (auto it = model.begin(); it != model.end(); ++it) {
        if (it->second == text) {
          model.erase(it);
          break;
        }
      }
    } else {
      EXPECT_EQ(names.AddressOfName(text.c_str()), [&] {
        for (const auto& entry : model) {
          if (entry.second == text) return entry.first;
        }
        return kNoAddress;
      }());
    }
  }
  ASSERT_EQ(names.Count(), static_cast<std::int32_t>(model.size()));
  // Addresses are signed, so -1 lies below any address added here and the first comparison passes.
  Address previous = -1;
  for (std::int32_t i = 0; i < names.Count(); ++i) {
    const NAME_DATA byAddress = names.ByAddressAt(i);
    EXPECT_LE(previous, byAddress.address);
    previous = byAddress.address;
    // Each entry of the address index must be found again through the text index at the same
    // address.
    EXPECT_EQ(names.AddressOfName(byAddress.text), byAddress.address);
    if (i > 0) {
      EXPECT_LT(std::u16string(names.ByTextAt(i - 1).text), std::u16string(names.ByTextAt(i).text));
    }
  }
  for (Address a = 0; a < 200; ++a) {
    EXPECT_EQ(names.NameCountAt(a), static_cast<std::int32_t>(model.count(a)));
  }
}

TEST(Names, NameDialogRules) {
  GlobalName names;
  // Without a name, the proposal is the default prefix followed by the caller's address text; once
  // named, it is the name itself.
  EXPECT_EQ(names.ProposedName(0x401000, 0, u"00401000"), u"addr_00401000");
  // A null old text means the address has no name yet: the new text is added with the user kind.
  ASSERT_TRUE(names.ApplyDialogText(0x401000, nullptr, u"start"));
  EXPECT_EQ(names.ProposedName(0x401000, 0, u"00401000"), u"start");
  EXPECT_EQ(BName::KindOf(names.NameTextAt(0x401000, 0)), kNameKindUser);

  // The second argument tells whether there is a name to remove: the empty text is accepted only
  // then.
  EXPECT_TRUE(names.AcceptsDialogText(u"other", true));
  EXPECT_FALSE(names.AcceptsDialogText(u"start", true));    // another address may not carry it
  EXPECT_FALSE(names.AcceptsDialogText(u"start.x", true));  // matches start
  EXPECT_FALSE(names.AcceptsDialogText(u"9lives", true));
  EXPECT_TRUE(names.AcceptsDialogText(u"", true));   // removes the name
  EXPECT_FALSE(names.AcceptsDialogText(u"", false));  // nothing to remove

  // With both texts the name is renamed; with an empty new text it is deleted.
  ASSERT_TRUE(names.ApplyDialogText(0x401000, u"start", u"main"));
  EXPECT_EQ(names.NameAt(0x401000, 0), u"main");
  ASSERT_TRUE(names.ApplyDialogText(0x401000, u"main", u""));
  EXPECT_EQ(names.NameCountAt(0x401000), 0);
}

// Capacity 2, newest first: a gives [a], b gives [b, a], a again moves to the front as [a, b], and
// c pushes out the oldest, leaving [c, a].
TEST(Names, RecentNamesKeepTheirCapacity) {
  GlobalName names;
  names.SetRecentNames(u"MRUGlobalName", 2);
  BStringList& recent = names.RecentNames();
  EXPECT_EQ(recent.Key(), u"MRUGlobalName");
  recent.Add(u"a");
  recent.Add(u"b");
  recent.Add(u"a");
  recent.Add(u"c");
  ASSERT_EQ(recent.Count(), 2);
  EXPECT_EQ(recent.At(0), u"c");
  EXPECT_EQ(recent.At(1), u"a");
}

}  // namespace
}  // namespace kv
