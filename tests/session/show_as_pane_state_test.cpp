/*
 * Tests ShowAsPaneState, the pane that lists the forms a data line can be shown in. The fixture
 * opens 16 bytes as data and marks a word record at 0x1000 and a dump from 0x1002. Its router
 * passes kMsgShowAs messages to ApplyShowAsChange, as the file window does. Follow loads rows for
 * the cursor line, and Key acts on the current row: it either repaints a shown-only change or
 * applies a form to the record. The record is then read back under the markup lock.
 */
#include "session/show_as_pane_state.h"

#include <gtest/gtest.h>

#include "document/messages.h"
#include "listing/diza_line.h"
#include "listing/show_as_record.h"
#include "platform/lock.h"
#include "session_document.h"

namespace kv {
namespace {

std::u16string Value(const ShowAsPaneState& state, int row) { return state.Rows().At(row)->value; }
std::u16string Label(const ShowAsPaneState& state, int row) { return state.Rows().At(row)->label; }

// A word line (bytes 34 12) at 0x1000 of a data segment, the rest a dump;
// the window applies the pane's changes as the file window does.
class ShowAsPane : public ::testing::Test {
 protected:
  // Code size 0 opens the file as data. Each test checks ok_, since a fatal assertion cannot stop
  // a constructor.
  ShowAsPane() : document_({0x34, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0) {
    ok_ = document_.Started() && document_.Data(0x1000, 0, 16);
    // The region table is written under the markup lock; RecordAt takes the same lock to read it.
    LockGuard markup(document_.Doc().MarkupLock());
    document_.Table().Put(0x1000, kWord);
    document_.Table().Put(0x1002, kDizaDumpRecord);
    document_.Window().SetRouter([](FileDocument& document, const Message& message) {
      if (message.id == kMsgShowAs) ApplyShowAsChange(document, *ParamPointer<DIZA_POS>(message.lParam));
    });
  }
  std::uint32_t RecordAt(Address address) {
    LockGuard markup(document_.Doc().MarkupLock());
    // Find locates the record that covers the address, and At returns it for its attributes.
    return document_.Table().At(document_.Table().Find(address)).attributes;
  }

  static constexpr std::uint32_t kWord = DizaDataRecord(1, 1, false);
  testing_session::SessionDocument document_;
  ShowAsPaneState state_;
  bool ok_ = false;
};

// Bytes 34 12 read little-endian show as "1234" in row 1. Follow returns true only when the rows
// change: the same address, even on its name line, keeps them. A dump line makes no rows.
TEST_F(ShowAsPane, FollowsTheCursorLineAndSelectsTheCurrentForm) {
  ASSERT_TRUE(ok_);
  EXPECT_TRUE(state_.Follow(document_.Doc(), DIZA_POS{0x1000, kWord}));
  ASSERT_EQ(state_.Rows().Count(), 6) << "one element: with the Bits row";
  EXPECT_EQ(Label(state_, 1), u"Uns Hex");
  EXPECT_EQ(Value(state_, 1), u"1234");
  EXPECT_EQ(state_.Current(), 1);
  EXPECT_FALSE(state_.Follow(document_.Doc(), DIZA_POS{0x1000, kWord})) << "the same address keeps the rows";
  EXPECT_FALSE(state_.Follow(document_.Doc(), DIZA_POS{0x1000, 0x20000000})) << "the name line of the same address";
  EXPECT_EQ(state_.Rows().Count(), 6);
  // Another address without a data line shows no rows.
  EXPECT_TRUE(state_.Follow(document_.Doc(), DIZA_POS{0x1002, 0x20000000}));
  EXPECT_EQ(state_.Rows().Count(), 0);
  EXPECT_EQ(state_.Current(), -1);
  EXPECT_EQ(state_.Key(document_.Doc(), kShowAsEnter), ShowAsPaneState::KeyResult::kNothing);
  EXPECT_FALSE(state_.Follow(document_.Doc(), DIZA_POS{0x1004, kDizaDumpRecord})) << "a dump makes no rows";
}

// Enter on row 0, the order row, only changes what is shown: "3412" big-endian, with the record
// untouched.
TEST_F(ShowAsPane, EnterFlipsTheOrderThenAppliesAForm) {
  ASSERT_TRUE(ok_);
  state_.Follow(document_.Doc(), DIZA_POS{0x1000, kWord});
  state_.SetCurrent(0);
  EXPECT_EQ(state_.Key(document_.Doc(), kShowAsEnter), ShowAsPaneState::KeyResult::kRepaint);
  EXPECT_EQ(Value(state_, 0), u"Big-endian");
  EXPECT_EQ(Value(state_, 1), u"3412");
  EXPECT_EQ(RecordAt(0x1000), kWord) << "only shown so far";
  EXPECT_EQ(state_.Key(document_.Doc(), u'x'), ShowAsPaneState::KeyResult::kNothing);

  state_.SetCurrent(3);  // "Uns Dec"
  // Enter on a form row writes it to the record along with the shown order. The big-endian value
  // 0x3412 is 13330 in decimal.
  EXPECT_EQ(state_.Key(document_.Doc(), kShowAsEnter), ShowAsPaneState::KeyResult::kApplied);
  const std::uint32_t record = RecordAt(0x1000);
  EXPECT_NE(record & kDizaBigEndian, 0u);
  EXPECT_NE(record & kDizaDecimal, 0u);
  EXPECT_NE(record & kDizaOwnFormat, 0u);
  EXPECT_EQ(state_.Current(), 3) << "the rows come from the changed record";
  EXPECT_EQ(Value(state_, 3), u"13330");
  EXPECT_EQ(Value(state_, 0), u"Big-endian");
  // An index past the end is clamped to the last row, 5.
  state_.SetCurrent(99);
  EXPECT_EQ(state_.Current(), 5);
}

}  // namespace
}  // namespace kv
