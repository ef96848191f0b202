// The engine: DecodeAt over a document's bytes, clones, the option word and
// the boundary search of SyncToInstruction.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "decode/decode_engine_ia32.h"
#include "decode_test_support.h"

namespace kv {
namespace {

using decode_test::ByteDocument;
using decode_test::Hex;

class DecodeEngine : public ::testing::Test {
 protected:
  void SetUp() override { DecodeOptions.store(kStartupDecodeOptions); }
  void TearDown() override { DecodeOptions.store(kStartupDecodeOptions); }
  ByteDocument document_;
};

TEST_F(DecodeEngine, DecodeAtReadsTheDocument) {
  document_.Put(0x401000, {0x55, 0x8B, 0xEC, 0xC3});
  DecodeEngineIa32 engine(&document_, 32);
  EXPECT_EQ(engine.DecodeAt(0x401001), 2);
  EXPECT_FALSE(engine.IsInvalid());
  EXPECT_EQ(engine.record().address, 0x401001);
  EXPECT_EQ(engine.record().bytes, engine.GetBytes());
  EXPECT_EQ(engine.GetBytes()[0], 0x8B);
  EXPECT_EQ(engine.GetBytes()[1], 0xEC);
  // Behind the bytes that could be read the buffer is clear: C3 then zeros.
  EXPECT_EQ(engine.GetBytes()[2], 0xC3);
  EXPECT_EQ(engine.GetBytes()[3], 0x00);
  EXPECT_EQ(document_.last_read_count, 15);
}

TEST_F(DecodeEngine, UnreadableAddressGivesOneAndAnInvalidRecord) {
  document_.Put(0x1000, {0x8B, 0x45, 0x08});
  DecodeEngineIa32 engine(&document_, 32);
  ASSERT_EQ(engine.DecodeAt(0x1000), 3);
  EXPECT_EQ(engine.DecodeAt(0x5000), 1);
  EXPECT_TRUE(engine.IsInvalid());
  EXPECT_EQ(engine.record().length, 0);  // the record stays cleared
  EXPECT_EQ(engine.record().entry, 0u);
  EXPECT_EQ(engine.record().operands[0].owner, &engine.record());

  DecodeEngineIa32 without_document(nullptr, 32);
  EXPECT_EQ(without_document.DecodeAt(0x1000), 1);
  EXPECT_TRUE(without_document.IsInvalid());
}

TEST_F(DecodeEngine, InstructionCutByTheEndOfTheDocumentReadsZeros) {
  // push imm32 needs 5 bytes; only 2 exist. Stale bytes of an earlier decode
  // must not complete it.
  document_.Put(0x2000, {0x68, 0x11, 0x22, 0x33, 0x44});
  document_.Put(0x3000, {0x68, 0x55});
  DecodeEngineIa32 engine(&document_, 32);
  ASSERT_EQ(engine.DecodeAt(0x2000), 5);
  EXPECT_EQ(engine.DecodeAt(0x3000), 5);
  EXPECT_EQ(engine.record().operands[0].value, 0x55);
}

TEST_F(DecodeEngine, ClonesDecodeIndependently) {
  document_.Put(0x1000, {0x90, 0x00, 0x55});
  document_.Put(0x2000, {0x8B, 0x45, 0x08});
  DecodeEngineIa32 prototype(&document_, 32);
  const std::unique_ptr<BDecodeEngine> a = prototype.Clone();
  const std::unique_ptr<BDecodeEngine> b = prototype.Clone();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->document(), &document_);
  EXPECT_EQ(a->mode(), 32);
  EXPECT_TRUE(a->IsInvalid());  // a clone starts with a cleared record
  EXPECT_EQ(a->DecodeAt(0x2000), 3);
  EXPECT_EQ(b->DecodeAt(0x1002), 1);
  EXPECT_EQ(a->GetBytes()[0], 0x8B);
  EXPECT_EQ(b->GetBytes()[0], 0x55);
  const auto& record_a = static_cast<DecodeEngineIa32&>(*a).record();
  EXPECT_EQ(record_a.address, 0x2000);
  EXPECT_EQ(record_a.length, 3);
  EXPECT_TRUE(prototype.IsInvalid());
}

TEST_F(DecodeEngine, ModeAndOptionWord) {
  const std::vector<std::uint8_t> bytes = Hex("90 90 90");
  DecodeEngineIa32 engine(nullptr, 16);
  EXPECT_EQ(engine.Decode(0, bytes.data()), 3);
  EXPECT_EQ(engine.record().mode, 2);
  EXPECT_EQ(engine.record().options, kStartupDecodeOptions);
  DecodeOptions.store(0);
  EXPECT_EQ(engine.Decode(0, bytes.data()), 1);
  EXPECT_EQ(engine.record().options, 0u);
  // Code sizes other than 16, 32 and 64 decode as 32-bit code.
  DecodeEngineIa32 odd(nullptr, 8);
  EXPECT_EQ(odd.mode(), 32);
}

TEST(DecodeOptionWord, StartUpValue) {
  DecodeOptions.store(0);
  InitDecodeOptions();
  EXPECT_EQ(DecodeOptions.load(), 0x30600u);
  DecodeOptions.store(kDecodeOptionSignedImmediates | kDecodeOptionVxdCalls);
  InitDecodeOptions();
  EXPECT_EQ(DecodeOptions.load(), 0x30601u);  // bit 0x100 cleared, the others kept
  DecodeOptions.store(kStartupDecodeOptions);
}

TEST_F(DecodeEngine, SyncToInstructionFindsTheBoundary) {
  const Address a = 0x401000;
  document_.Put(a, {0x55, 0x8B, 0xEC, 0xC3});
  DecodeEngineIa32 engine(&document_, 32);
  EXPECT_EQ(engine.SyncToInstruction(a, a + 2), a + 1);
  EXPECT_EQ(engine.SyncToInstruction(a, a + 3), a + 3);
  EXPECT_EQ(engine.SyncToInstruction(a, a + 1), a + 1);
  EXPECT_EQ(engine.SyncToInstruction(a, a), a);
  EXPECT_EQ(engine.SyncToInstruction(a + 2, a), a + 2);
  EXPECT_EQ(engine.SyncToInstruction(-1, -5), -1);  // signed comparison
}

TEST_F(DecodeEngine, SyncToInstructionLooksBackAtMost241Bytes) {
  // 1000 bytes of "00 00" (add [eax],al, two bytes each) before the target.
  const Address start = 0x10000;
  const Address target = start + 1000;
  document_.Put(start, std::vector<std::uint8_t>(1200, 0x00));
  DecodeEngineIa32 engine(&document_, 32);
  const Address found = engine.SyncToInstruction(start, target);
  EXPECT_EQ(document_.last_read_address, target - 241);
  EXPECT_EQ(document_.last_read_count, 256);
  // From target - 241 the two-byte steps land on odd offsets: the one that
  // covers the target starts a byte before it.
  EXPECT_EQ(found, target - 1);
  // A start within reach is decoded from: even offsets, so target is a boundary.
  EXPECT_EQ(engine.SyncToInstruction(target - 100, target), target);
  EXPECT_EQ(document_.last_read_address, target - 100);
  EXPECT_EQ(document_.last_read_count, 115);
}

TEST_F(DecodeEngine, SyncToInstructionOverUnreadableBytes) {
  DecodeEngineIa32 engine(&document_, 64);
  // Nothing can be read: the zeros decode as two-byte instructions.
  EXPECT_EQ(engine.SyncToInstruction(0x1000, 0x1003), 0x1002);
  DecodeEngineIa32 without_document(nullptr, 64);
  EXPECT_EQ(without_document.SyncToInstruction(0x1000, 0x1004), 0x1004);
  const Address top = std::numeric_limits<Address>::max();
  EXPECT_EQ(without_document.SyncToInstruction(top - 4, top), top);
}

}  // namespace
}  // namespace kv
