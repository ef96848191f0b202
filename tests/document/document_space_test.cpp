// FileDocument's address space: AddSegment's messages and notification bits,
// reads by address and by offset, the offset cache, names of segments,
// go-to, collapses with their checks, and ClearRange.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "document/offset_cache.h"
#include "document_fixture.h"

namespace kv::testing_document {
namespace {

using Lines = std::vector<std::string>;

// A started document over a file of fileSize bytes whose parser adds nothing:
// the tests add segments themselves, as the exported functions would.
class SpaceTest : public DocumentTest {
 protected:
  void OpenFile(std::int64_t fileSize, std::uint16_t codeSize = 32) {
    main.parse = [](FileDocument&) { return true; };
    path = temp.File("space.bin", fileSize);
    document = Open(path, codeSize);
    ASSERT_TRUE(window.RunUntilIdle(std::chrono::seconds(10)));
    firstLine = document->GetLog().LineCount();
    paneMessages.clear();
    windowMessages.clear();
    window.Queue().SetWindow([this](const Message& m) { windowMessages.push_back(m); });
  }
  Lines NewLines() const {
    const Lines all = LogTexts(*document);
    return Lines(all.begin() + firstLine, all.end());
  }

  std::string path;
  std::unique_ptr<FileDocument> document;
  std::int32_t firstLine = 0;
  std::vector<Message> windowMessages;
};

// A segment error prints its address padded to the address width of the segments present when it
// is logged. The same 0x10000 reads "10000" with no segments and "00010000" once a segment ending
// above 0xFFFF exists.
TEST_F(SpaceTest, SegmentErrorsUseTheCurrentAddressWidth) {
  OpenFile(0x1000);
  const std::int32_t errorsBefore = document->GetLog().ErrorCount();
  // Offset 0x800 plus size 0x900 ends at 0x1100, past the 0x1000-byte file, so the segment is
  // refused and none is added.
  EXPECT_FALSE(document->AddSegment(0, 0x10000, 0x800, 0x900, 0));
  EXPECT_EQ(document->SegmentCount(), 0);
  EXPECT_TRUE(document->AddSegment(0, 0x20000, 0, 0x1000, 0x2000));  // ends above 0xFFFF: width 8
  EXPECT_FALSE(document->AddSegment(0, 0x10000, 0x800, 0x900, 0));
  // 0x20010 lies inside the segment just added, which spans 0x20000 up to 0x22000 because its last
  // argument is 0x2000.
  EXPECT_FALSE(document->AddSegment(0, 0x20010, 0, 0x10, 0));
  EXPECT_FALSE(document->AddSegment(0, 0x30000, 0, -1, 0));
  // A negative address prints as its 64-bit two's complement, with a backtick between the high and
  // low halves.
  EXPECT_FALSE(document->AddSegment(0, -0x30000, 0, 1, 0));
  EXPECT_EQ(NewLines(), (Lines{"Segment 10000 out file", "Segment 00010000 out file", "Segment 00020010 inside segment",
                               "Segment 00030000 size is illegal", "Segment FFFFFFFF`FFFD0000 address is illegal"}));
  // Each of the five refusals adds exactly one error to the log's count.
  EXPECT_EQ(document->GetLog().ErrorCount(), errorsBefore + 5);
  for (std::int32_t i = firstLine; i < document->GetLog().LineCount(); ++i) {
    EXPECT_EQ(document->GetLog().LineAt(i).style, kLogStyleError);
  }
}

// A code size of 0 opens the file as data: a segment asking for code size 32 is refused and
// logged, and one with code size 0 is accepted.
TEST_F(SpaceTest, CodeSegmentInADataFileIsRefused) {
  OpenFile(0x100, 0);
  EXPECT_FALSE(document->AddSegment(32, 0x1000, 0, 0x100, 0));
  EXPECT_TRUE(document->AddSegment(0, 0x1000, 0, 0x100, 0));
  EXPECT_EQ(NewLines(), (Lines{"Illegal code segment 1000 for data file"}));
}

// Each accepted segment sends one kMsgSegments to the window. Its wParam always holds 1, plus
// kSegmentsFirst for the very first segment and kSegmentsWidthGrew whenever the new end needs more
// address characters.
TEST_F(SpaceTest, SegmentsMessageCarriesWidthAndFirstBits) {
  OpenFile(0x1000);
  ASSERT_TRUE(document->AddSegment(32, 0x1000, 0, 0x100, 0));         // first, width 0 -> 4
  ASSERT_TRUE(document->AddSegment(32, 0x2000, 0, 0x100, 0));         // nothing grows
  ASSERT_TRUE(document->AddSegment(32, 0x20000, 0, 0x100, 0));        // width 8
  // 0xFFFFFF00 + 0x100 reaches 2^32, so addresses need nine hex digits. Together with the backtick
  // that makes 11 characters, as "01`00000000" shows below.
  ASSERT_TRUE(document->AddSegment(32, 0xFFFFFF00, 0, 0x100, 0));     // end 2^32: width 11
  // A segment below the others can never widen the address, so only the low 1 remains.
  ASSERT_TRUE(document->AddSegment(32, 0x10, 0, 0x10, 0));            // below: nothing grows
  ASSERT_EQ(windowMessages.size(), 5u);
  const std::uint64_t expected[] = {1 | kSegmentsWidthGrew | kSegmentsFirst, 1, 1 | kSegmentsWidthGrew,
                                    1 | kSegmentsWidthGrew, 1};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(windowMessages[i].id, kMsgSegments);
    EXPECT_EQ(windowMessages[i].wParam, expected[i]) << i;
    EXPECT_EQ(windowMessages[i].lParam, PointerParam(document.get()));
  }
  EXPECT_TRUE(paneMessages.empty());  // the window forwards it itself
  EXPECT_EQ(document->AddressWidth(), 11);
  EXPECT_EQ(Text(StringW(document->TextOf(0x100000000).Text())), "01`00000000");
}

// SetSegmentName matches only a segment's exact start address. 0x1001 lies inside the segment but
// is refused with a plain, non-error log line, and a null name clears the name to empty.
TEST_F(SpaceTest, SegmentNameNeedsTheExactStart) {
  OpenFile(0x100);
  ASSERT_TRUE(document->AddSegment(32, 0x1000, 0, 0x100, 0));
  EXPECT_TRUE(document->SetSegmentName(0x1000, u".text"));
  EXPECT_EQ(Text(document->SegmentAt(0)->Name()), ".text");
  EXPECT_FALSE(document->SetSegmentName(0x1001, u"x"));
  EXPECT_TRUE(document->SetSegmentName(0x1000, nullptr));
  EXPECT_EQ(Text(document->SegmentAt(0)->Name()), "");
  EXPECT_EQ(NewLines(), (Lines{"No segment 1001 found for name 'x'"}));
  EXPECT_EQ(document->GetLog().LineAt(firstLine).style, 0);  // a plain line
}

// The one segment ends beyond 0xFFFFFFFF, so the failed lookup of 0x1000 is logged padded to the
// 11-character form. kNoAddress prints as empty text and posts nothing.
TEST_F(SpaceTest, CheckAndGoToAddress) {
  OpenFile(0x100);
  ASSERT_TRUE(document->AddSegment(32, 0x123456789A, 0, 0x100, 0));
  EXPECT_FALSE(document->CheckAddress(0x1000));
  EXPECT_FALSE(document->GoToAddress(kNoAddress));
  EXPECT_TRUE(listingMessages.empty());
  // A successful go-to posts kMsgGoToAddress to the listing with the address split in two: the
  // high 32 bits 0x12 in wParam and the low 32 bits 0x3456789B in lParam.
  EXPECT_TRUE(document->GoToAddress(0x123456789B));
  ASSERT_EQ(listingMessages.size(), 1u);
  EXPECT_EQ(listingMessages[0].id, kMsgGoToAddress);
  EXPECT_EQ(listingMessages[0].wParam, 0x12u);
  EXPECT_EQ(listingMessages[0].lParam, 0x3456789B);
  EXPECT_EQ(NewLines(), (Lines{"Address 00`00001000 not found", "Address  not found"}));
}

// The file's bytes equal the low byte of their offset, so every expected value can be traced by
// hand. For example, address 0x10FF maps to file offset 0x1FF and reads 0xFF.
TEST_F(SpaceTest, ReadBytesStopsAtTheSegmentEnd) {
  OpenFile(0x400);
  ASSERT_TRUE(document->AddSegment(32, 0x1000, 0x100, 0x100, 0));  // file bytes 0x100..0x1FF
  ASSERT_TRUE(document->AddSegment(32, 0x1100, 0x300, 0x100, 0));  // adjacent, other file bytes
  // Its last argument, 0x200, stretches the segment to 0x3200. Only the first 0x100 addresses have
  // file bytes behind them; the rest are filled with main.virtualFill.
  ASSERT_TRUE(document->AddSegment(32, 0x3000, 0x200, 0x100, 0x200));
  main.virtualFill = 0xEE;
  std::uint8_t bytes[0x40];

  std::memset(bytes, 0x55, sizeof bytes);
  // The read stops after one byte even though 0x1100 starts an adjacent segment. Bytes past the
  // returned count keep their 0x55.
  EXPECT_EQ(document->ReadBytes(0x10FF, bytes, 4), 1);  // never into the next segment
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0x55);

  EXPECT_EQ(document->ReadBytes(0x1100, bytes, 2), 2);
  EXPECT_EQ(bytes[0], 0x00);  // file offset 0x300
  EXPECT_EQ(bytes[1], 0x01);

  std::memset(bytes, 0x55, sizeof bytes);
  // 0x30F0..0x30FF come from file offsets 0x2F0..0x2FF, and 0x3100..0x310F are virtual bytes set
  // to 0xEE.
  EXPECT_EQ(document->ReadBytes(0x30F0, bytes, 0x20), 0x20);  // 0x10 file bytes, 0x10 virtual
  EXPECT_EQ(bytes[0x0], 0xF0);
  EXPECT_EQ(bytes[0xF], 0xFF);
  EXPECT_EQ(bytes[0x10], 0xEE);
  EXPECT_EQ(bytes[0x1F], 0xEE);
  // 0x31F8 + 8 = 0x3200 is the segment's end, so only 8 of the 0x20 bytes come back.
  EXPECT_EQ(document->ReadBytes(0x31F8, bytes, 0x20), 8);  // the virtual part ends too

  main.virtualFill = -1;  // a parser that supplies nothing (the binary parser)
  // With no fill the virtual part yields nothing, so only the 0x10 file bytes are counted.
  EXPECT_EQ(document->ReadBytes(0x30F0, bytes, 0x20), 0x10);

  std::memset(bytes, 0x55, sizeof bytes);
  // An address in no segment returns 0 and, unlike ReadFileBytes, leaves the buffer as it was.
  EXPECT_EQ(document->ReadBytes(0x2000, bytes, 4), 0);  // in no segment
  EXPECT_EQ(bytes[0], 0x55);                             // left as it was
  EXPECT_EQ(document->ReadBytes(0x1000, bytes, 0), 0);

  // The bytes at 0x1010 and 0x1011 are 0x10 and 0x11, and the result 0x1110 shows little-endian
  // assembly.
  EXPECT_EQ(document->ReadWord(0x1010), 0x1110);
  EXPECT_EQ(document->ReadDword(0x1010), 0x13121110u);
  // Only 0xFE and 0xFF remain before 0x1100, so the upper two bytes of the dword are zero.
  EXPECT_EQ(document->ReadDword(0x10FE), 0xFFFEu);  // cut by the end: the rest is 0
}

// ReadFileBytes reads by file offset and zeroes the part of the buffer it could not fill: 2 bytes
// are read from 0xE, then zeros follow. An offset of -1 reads nothing and still clears all 8
// bytes.
TEST_F(SpaceTest, ReadFileBytesClearsTheBuffer) {
  OpenFile(0x10);
  std::uint8_t bytes[8];
  std::memset(bytes, 0x55, sizeof bytes);
  EXPECT_EQ(document->ReadFileBytes(0xE, bytes, 8), 2);
  EXPECT_EQ(bytes[0], 0x0E);
  EXPECT_EQ(bytes[1], 0x0F);
  EXPECT_EQ(bytes[2], 0);
  std::memset(bytes, 0x55, sizeof bytes);
  EXPECT_EQ(document->ReadFileBytes(-1, bytes, 8), 0);
  EXPECT_EQ(bytes[7], 0);
  // BFileIO::Read returns only the count that exists before the end of file, and 0 at the end.
  EXPECT_EQ(document->File()->Read(0x10 - 2, bytes, 10), 2);
  EXPECT_EQ(document->File()->Read(0x10, bytes, 10), 0);
}

// The OffsetCache keeps one window of the file. A miss refills it to start kLead bytes before the
// requested offset, clamped so the window starts no earlier than 0 and ends no later than the
// file's end.
TEST_F(SpaceTest, OffsetCacheRefillsAThirdBeforeTheByte) {
  OpenFile(0x100000);  // 1 MiB
  OffsetCache cache(*document);
  EXPECT_EQ(cache.ByteAt(10), 10);
  EXPECT_EQ(cache.Start(), 0);
  EXPECT_EQ(cache.Valid(), OffsetCache::kBufferSize);
  // 0xFFFFF is the last byte: the window is pulled back to end exactly at 0x100000 instead of
  // starting kLead before it.
  EXPECT_EQ(cache.ByteAt(0xFFFFF), 0xFF);
  EXPECT_EQ(cache.Start(), 0x100000 - OffsetCache::kBufferSize);
  EXPECT_EQ(cache.ByteAt(0x80000), 0x00);
  EXPECT_EQ(cache.Start(), 0x80000 - OffsetCache::kLead);
  // A hit inside the current window does not move Start.
  EXPECT_EQ(cache.ByteAt(0x80000 + 0x1234), 0x34);  // served from the same window
  EXPECT_EQ(cache.Start(), 0x80000 - OffsetCache::kLead);
  // Offsets before the file or at its end return 0.
  EXPECT_EQ(cache.ByteAt(-1), 0);
  EXPECT_EQ(cache.ByteAt(0x100000), 0);
}

// For a file smaller than kBufferSize, the window covers the whole file and Valid equals the file
// size of 0x400.
TEST_F(SpaceTest, OffsetCacheOfASmallFile) {
  OpenFile(0x400);
  OffsetCache cache(*document);
  EXPECT_EQ(cache.ByteAt(10), 10);
  EXPECT_EQ(cache.Start(), 0);
  EXPECT_EQ(cache.Valid(), 0x400);
  EXPECT_EQ(cache.ByteAt(0x3FF), 0xFF);
}

// Two adjacent segments, 0x1000..0x10FF and 0x1100..0x11FF, let a collapse be tested both within
// one segment and across the boundary between them.
TEST_F(SpaceTest, CollapseChecksAndMessages) {
  OpenFile(0x400);
  ASSERT_TRUE(document->AddSegment(32, 0x1000, 0, 0x100, 0));
  ASSERT_TRUE(document->AddSegment(32, 0x1100, 0, 0x100, 0));
  const std::int32_t errors = document->GetLog().ErrorCount();
  // A collapse of size 0 is refused.
  EXPECT_FALSE(document->AddCollapse(0x1000, 0, false));
  EXPECT_TRUE(document->AddCollapse(0x1000, 0x10, true));
  EXPECT_TRUE(document->Collapses().IsClosed(0x1000));
  // A second collapse at the same start is refused, even with another size.
  EXPECT_FALSE(document->AddCollapse(0x1000, 0x20, false));
  // The end is logged as start plus size, here 0x1110, which lies in the next segment.
  EXPECT_FALSE(document->AddCollapse(0x10F0, 0x20, false));  // last byte in the next segment
  EXPECT_FALSE(document->AddCollapse(0x1002, 0x10, false));  // the test regions: lines every 4 bytes
  EXPECT_FALSE(document->AddCollapse(0x1004, 0x0E, false));
  // 0x1100 + 0x100 ends exactly at the segment's end, which is allowed.
  EXPECT_TRUE(document->AddCollapse(0x1100, 0x100, false));  // up to the segment's end
  EXPECT_FALSE(document->AddCollapse(0x1200, 0x7FFFFFFFFFFFFFFF, false));
  EXPECT_EQ(NewLines(), (Lines{"Collapse 1000 size is illegal", "Collapse 1000 is already",
                               "Collapse [10F0 1110] out the same segment", "Collapse 1002 illegal top address",
                               "Collapse 1004 illegel bottom address 1012",
                               "Collapse [1200 7FFFFFFF`FFFFFFFF] out the same segment"}));
  // Collapse refusals write plain lines, so the error count stays unchanged, unlike the segment
  // refusals above.
  EXPECT_EQ(document->GetLog().ErrorCount(), errors);  // plain lines
}

// ClearRange(0x1080, 0x1300) removes the collapse at 0x1000, which starts before the range but
// reaches into it, as well as the one at 0x1200. Bookmarks at 0x1010 (before the range) and 0x1300
// (at its end) survive, so the end is exclusive.
TEST_F(SpaceTest, ClearRangeReachesEveryStore) {
  OpenFile(0x400);
  ASSERT_TRUE(document->AddSegment(32, 0x1000, 0, 0x400, 0));
  ASSERT_TRUE(document->AddCollapse(0x1000, 0x100, false));
  ASSERT_TRUE(document->AddCollapse(0x1200, 0x100, false));
  document->Bookmarks().SetBookmark(0x1010, u"in", 0);
  document->Bookmarks().SetBookmark(0x1300, u"out", 0);
  // Only find slot 1 is switched to line find, and only it appears among the recorder's find
  // calls.
  document->Find(1).lineFind = true;
  recorder.calls.clear();
  document->ClearRange(0x1080, 0x1300);
  EXPECT_EQ(document->Collapses().Count(), 0);
  EXPECT_EQ(document->Bookmarks().Count(), 2);  // 0x1010 lies before the range
  document->ClearRange(0x1000, 0x1300);
  EXPECT_EQ(document->Bookmarks().Count(), 1);
  EXPECT_EQ(document->Bookmarks().At(0).address, 0x1300);
  // The recorder prints in decimal: 4224..4864 is 0x1080..0x1300 and 4096..4864 is 0x1000..0x1300.
  // For each ClearRange, the references are told before find1.
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"refers remove 4224..4864", "find1 remove 4224..4864",
                                                      "refers remove 4096..4864", "find1 remove 4096..4864"}));
}

// The outer collapse 0x1000..0x11FF encloses the position and is opened. The inner one starts
// exactly at 0x1100 and stays closed. One kMsgCurrentLine with wParam 0 follows.
TEST_F(SpaceTest, GoToOpensTheCollapsesAroundThePosition) {
  OpenFile(0x400);
  ASSERT_TRUE(document->AddSegment(32, 0x1000, 0, 0x400, 0));
  ASSERT_TRUE(document->AddCollapse(0x1000, 0x200, true));
  ASSERT_TRUE(document->AddCollapse(0x1100, 0x40, true));
  document->GoTo(DIZA_POS{0x1100, 0xC0000000});
  EXPECT_FALSE(document->Collapses().IsClosed(0x1000));
  EXPECT_TRUE(document->Collapses().IsClosed(0x1100));  // starts at the position: stays
  const auto current = PaneMessages(kMsgCurrentLine);
  ASSERT_EQ(current.size(), 1u);
  EXPECT_EQ(current[0].wParam, 0u);
}

// NameAt copies at most size-1 characters plus a terminator: the buffer of 6 receives "entry" and
// 5 is returned. An unnamed address returns 0 and writes an empty string.
TEST_F(SpaceTest, NameLookupForTheDecoder) {
  OpenFile(0x100);
  ASSERT_TRUE(document->Names().AddName(0x1000, u"entry_point"));
  char16_t out[6];
  EXPECT_EQ(document->NameAt(0x1000, out, 6), 5);
  EXPECT_EQ(std::u16string(out), u"entry");
  EXPECT_EQ(document->NameAt(0x1001, out, 6), 0);
  EXPECT_EQ(out[0], 0);
}

// Files of 2 GiB and more: sizes and offsets stay 64-bit, and a large file is
// mapped, not copied (a sparse 6 GiB file costs no disk and no memory).
TEST(LargeFile, OffsetsBeyondFourGiB) {
  // 6 << 30 bytes is beyond both the 32-bit and the 4 GiB range, so any 32-bit offset on this path
  // would read the wrong bytes or fail.
  TempDir temp;
  const std::string path = temp.Path() + "/large.bin";
  const std::int64_t size = std::int64_t{6} << 30;
  {
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const std::uint8_t marker[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    // ftruncate makes the file sparse, and the marker at size-8 is the only data written. If
    // either call fails, the test skips rather than fails.
    if (::ftruncate(fd, size) != 0 || ::pwrite(fd, marker, 4, size - 8) != 4) {
      ::close(fd);
      GTEST_SKIP() << "the temporary file system cannot hold a sparse 6 GiB file";
    }
    ::close(fd);
  }
  BFileIO file;
  file.SetFileName(StringW::FromUtf8(path));
  ASSERT_TRUE(file.Open());
  EXPECT_EQ(file.Size(), size);
  std::uint8_t bytes[8] = {};
  // The request for 100 bytes stops at the end of file and returns 8.
  EXPECT_EQ(file.Read(size - 8, bytes, 100), 8);
  EXPECT_EQ(bytes[0], 0xDE);
  EXPECT_EQ(bytes[3], 0xEF);

  SegmentList list;
  // The segment starts at 0x400000000 and covers the whole file, so mapping its last 8 bytes back
  // must give offset size-8 in full 64-bit form.
  ASSERT_EQ(list.Add(0, 0x400000000, 0, size, 0, file.Size()), SegmentRefusal::kNone);
  EXPECT_EQ(list.AddressToOffset(0x400000000 + size - 8), size - 8);
}

// As root the permission bits deny nothing: a child that gave up root
// shows the outcome for an unprivileged user.
TEST(UnreadableFile, AnUnprivilegedUserGetsPermissionDenied) {
  // The directory gets 0755 so the unprivileged child can still reach the file, and the file
  // itself gets mode 0.
  if (geteuid() != 0) GTEST_SKIP() << "covered by OpenOutcome/unreadable when not root";
  TempDir temp;
  const std::string path = temp.File("locked.bin", 16);
  ASSERT_EQ(chmod(temp.Path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // setgid must come before setuid, because once the uid is dropped the process can no longer
    // change its group. Exit code 2 marks a failure to drop privileges.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    BFileIO file;
    file.SetFileName(StringW::FromUtf8(path));
    const bool denied = !file.Open() && file.Size() == -1 && file.ErrorText() == u"Permission denied";
    // _exit leaves the child without running atexit handlers or flushing stdio it inherited from
    // the test process. Exit code 0 means the open was refused with "Permission denied" and size
    // -1.
    _exit(denied ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace kv::testing_document
