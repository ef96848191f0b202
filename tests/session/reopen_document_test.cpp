/*
 * Tests ReopenDocument, which swaps a window's document for a new one built from a freshly
 * confirmed open record. The fixture makes a temporary folder with an empty parsers folder and a
 * 512-byte file, then a Session on that folder. Confirm drives the open-file dialog model to
 * confirm that file, and OpenDocument opens it into a HeadlessWindow. The tests check the new
 * document's id and code size, its place in the open-documents list and the window, and that
 * without a confirmed record nothing changes.
 */
#include "session/reopen_document.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "document/document_list.h"
#include "document/file_document.h"
#include "document/headless_window.h"
#include "document/parse_record.h"
#include "session/open_dialog_model.h"
#include "session/session.h"

namespace kv {
namespace {

class ReopenDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folders.
    folder_ = std::filesystem::path(::testing::TempDir()) / ("korvane-reopen-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_ / "parsers");
    file_ = (folder_ / "data.bin").string();
    std::ofstream(file_, std::ios::binary) << std::string(512, '\x90');
    std::string error;
    // No options file path is given; the error text is not checked.
    session_ = std::make_unique<Session>(std::string(), (folder_ / "parsers").string(), &error);
  }
  void TearDown() override {
    // The session goes before the folder it was given is removed.
    session_.reset();
    std::filesystem::remove_all(folder_);
  }

  // The open-file dialog confirmed for the file with the internal parser at
  // codeSize.
  void Confirm(std::uint16_t codeSize) {
    session_->Open().fileName = StringW::FromUtf8(file_);
    OpenDialogModel dialog(session_->Parsers(), session_->Open());
    dialog.Begin();
    // With an empty parsers folder, one main item is expected. A failed ASSERT here only leaves
    // this helper, so the calling test goes on.
    ASSERT_EQ(dialog.MainItems().size(), 1u);
    dialog.ChooseCodeSize(codeSize);
    ASSERT_TRUE(dialog.Accept());
  }

  std::filesystem::path folder_;
  std::string file_;
  std::unique_ptr<Session> session_;
};

// Three documents are opened so the reopened one sits between two others in the open-documents
// list.
TEST_F(ReopenDocumentTest, TheWindowGetsANewDocumentInTheOldOnesPlace) {
  HeadlessWindow before;
  HeadlessWindow window;
  HeadlessWindow after;
  Confirm(0);
  std::unique_ptr<FileDocument> first = session_->OpenDocument(&before);
  Confirm(0);
  std::unique_ptr<FileDocument> document = session_->OpenDocument(&window);
  Confirm(0);
  std::unique_ptr<FileDocument> last = session_->OpenDocument(&after);
  // The first document must finish its work before its id and the list count are taken.
  ASSERT_TRUE(window.RunUntilIdle(std::chrono::seconds(10)));
  const std::uint32_t oldId = document->Id();
  const std::int32_t count = OpenDocuments().Count();

  // Code size 32 makes the new record differ from the old one, which was confirmed with 0.
  Confirm(32);
  // The document is passed by reference; on success it is set to null and the old id stops
  // resolving.
  std::unique_ptr<FileDocument> reopened = ReopenDocument(*session_, document);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(document, nullptr);
  EXPECT_FALSE(session_->Open().record);
  EXPECT_GT(reopened->Id(), oldId);
  EXPECT_EQ(FileDocument::FindDocument(oldId), nullptr);
  EXPECT_EQ(FileDocument::FindDocument(reopened->Id()), reopened.get());
  EXPECT_EQ(window.Document(), reopened.get());
  EXPECT_EQ(reopened->Record()->CodeSize(), 32);
  // The count stays the same and the new document takes the old one's slot, just before the last
  // document and after the first.
  EXPECT_EQ(OpenDocuments().Count(), count);
  EXPECT_EQ(OpenDocuments().At(count - 2), reopened.get());
  EXPECT_EQ(OpenDocuments().At(count - 3), first.get());
  ASSERT_TRUE(window.RunUntilIdle(std::chrono::seconds(10)));
  EXPECT_TRUE(reopened->IsReady());
}

// OpenDocument has already used the confirmed record and no Confirm follows, so ReopenDocument
// returns null and leaves the document and its id in place.
TEST_F(ReopenDocumentTest, WithoutAConfirmedRecordTheOldDocumentStays) {
  HeadlessWindow window;
  Confirm(0);
  std::unique_ptr<FileDocument> document = session_->OpenDocument(&window);
  ASSERT_TRUE(window.RunUntilIdle(std::chrono::seconds(10)));
  const std::uint32_t id = document->Id();
  EXPECT_EQ(ReopenDocument(*session_, document), nullptr);
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->Id(), id);
  EXPECT_EQ(FileDocument::FindDocument(id), document.get());
}

}  // namespace
}  // namespace kv
