// The program walked through as a user would, on a real PE file built with
// the mingw-w64 cross compiler at test time: the file opened through the
// main window's open dialog, then the entry point reached with the go-to
// dialog, the function there named, a line commented, a bookmark, a range
// collapsed, a string made, a hex find in Find1 and a line find in Find2, a
// reference followed from the listing and back again, and an option changed
// in the options dialog and applied. Every step goes through the keys of the
// key table, mouse clicks or the side pane's tabs, and is checked both in the
// document and in what the panes show. Pictures of the main moments are
// saved beside the test.
//
// The steps run in order on one program; each slot is one step and leaves
// the program where the next one starts.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app_test_support.h"
#include "config/command_ids.h"
#include "document/file_document.h"
#include "platform/lock.h"
#include "scans/find_state.h"
#include "session/activities.h"
#include "ui/dialogs/comment_dialog.h"
#include "ui/dialogs/find_dialog.h"
#include "ui/dialogs/goto_dialog.h"
#include "ui/dialogs/hex_combobox.h"
#include "ui/dialogs/hex_editline.h"
#include "ui/dialogs/name_dialog.h"
#include "ui/file_pane.h"
#include "ui/file_tabber.h"
#include "ui/listing/b_zone.h"
#include "ui/listing/file_diza_pane.h"
#include "ui/lists/bookmark_pane.h"
#include "ui/lists/global_name_pane.h"
#include "ui/lists/result_pane.h"
#include "ui/open_file_dialog.h"
#include "ui/panes/b_tabber.h"
#include "ui/property/b_property_view.h"
#include "ui/property/d_property.h"
#include "ui/property/drop_list.h"
#include "ui/v_app.h"

using kv::Address;
using kv::test::Answer;
using kv::ui::FileDizaPane;

namespace {

// A small program: the entry code of the C runtime calls into main, main
// calls a function of its own, and a text lies in the read-only data.
const char kSource[] = R"(#include <stdio.h>
static const char greeting[] = "walkthrough greeting text";
__attribute__((noinline)) int walk_sum(const char* text) {
  int sum = 0;
  while (*text) sum += *text++;
  return sum;
}
int main(int argc, char** argv) {
  printf("%s %d\n", greeting, walk_sum(argc > 1 ? argv[1] : greeting));
  return 0;
}
)";
const QByteArray kGreeting = "walkthrough greeting text";

constexpr std::uint32_t kNamesTab = 222;
constexpr std::uint32_t kBookmarksTab = 223;
constexpr std::uint32_t kFind1Tab = 226;
constexpr std::uint32_t kFind2Tab = 227;

std::uint32_t Get32(const QByteArray& b, qsizetype at) {
  return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
         static_cast<std::uint8_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}
std::uint16_t Get16(const QByteArray& b, qsizetype at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8);
}

// What the image's own headers say: the entry point and the address of the
// greeting (through the section that holds its file offset).
struct ImageFacts {
  Address entry = 0;
  Address greeting = 0;
};

ImageFacts ReadFacts(const QByteArray& image) {
  ImageFacts facts;
  const std::uint32_t lfanew = Get32(image, 0x3C);
  const qsizetype optional = lfanew + 24;
  const std::uint32_t base = Get32(image, optional + 28);
  facts.entry = base + Get32(image, optional + 16);
  const qsizetype sections = optional + Get16(image, lfanew + 4 + 16);
  const qsizetype offset = image.indexOf(kGreeting + '\0');
  for (int i = 0; i < Get16(image, lfanew + 6); ++i) {
    const qsizetype s = sections + i * 40;
    const std::uint32_t rva = Get32(image, s + 12), size = Get32(image, s + 16), raw = Get32(image, s + 20);
    if (offset >= raw && offset < raw + size) facts.greeting = base + rva + (offset - raw);
  }
  return facts;
}

QString Picture(const QString& name) { return QString(KORVANE_PICTURE_DIR) + "/" + name; }

QString Hex(Address address) { return QString::number(address, 16).toUpper(); }

}  // namespace

class WalkthroughTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void openThroughTheOpenDialog();
  void goToTheEntryPoint();
  void nameTheFunction();
  void commentALine();
  void bookmarkTheLine();
  void collapseARange();
  void makeAString();
  void findAHexPatternInFind1();
  void findALinePatternInFind2();
  void followAReferenceAndGoBack();
  void changeAnOptionAndApplyIt();
  void cleanupTestCase();

 private:
  FileDizaPane* Listing() { return pane_->Listing(); }
  kv::FileDocument& Doc() { return *pane_->Document(); }
  Address Cursor() { return Listing()->CursorAddress(); }
  // A key of the key table pressed in the listing.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Listing(), key, modifiers);
    QCoreApplication::processEvents();
  }
  // The row of the page that shows text (-1 none).
  int RowShowing(const QString& text) {
    for (int row = 0; row < Listing()->Page().Rows(); ++row) {
      if (QString::fromStdU16String(Listing()->Page().Row(row).text).contains(text)) return row;
    }
    return -1;
  }
  QPoint RowPoint(int row, int x) { return QPoint(x, Listing()->RowsRect().top() + row * Listing()->RowHeight() + Listing()->RowHeight() / 2); }
  void ShowSideTab(std::uint32_t id) {
    kv::ui::BTabber* side = pane_->SideTabs();
    QTest::mouseClick(side, Qt::LeftButton, {}, side->TabRect(id).center());
  }
  kv::ui::FindPane* FindPaneOf(int slot) {
    for (auto* pane : pane_->findChildren<kv::ui::FindPane*>()) {
      if (pane->Slot() == slot) return pane;
    }
    return nullptr;
  }
  void Save(const QString& name) {
    QCoreApplication::processEvents();
    const QString path = Picture(name);
    QVERIFY(window_->grab().save(path));
    qInfo("picture: %s", qPrintable(path));
  }

  QTemporaryDir dir_;
  QString image_;
  ImageFacts facts_;
  QElapsedTimer clock_;
  std::unique_ptr<kv::app::CApp> app_;
  kv::ui::VApp* window_ = nullptr;
  kv::ui::FilePane* pane_ = nullptr;
  Address callLine_ = kv::kNoAddress;
};

void WalkthroughTest::initTestCase() {
  clock_.start();
  const QString compiler = QStandardPaths::findExecutable("i686-w64-mingw32-gcc");
  if (compiler.isEmpty()) QSKIP("no i686-w64-mingw32-gcc: the PE sample cannot be built (scripts/install-deps.sh)");
  QVERIFY(dir_.isValid());
  const QString source = dir_.filePath("walk.c");
  {
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kSource);
  }
  image_ = dir_.filePath("walk.exe");
  QProcess gcc;
  gcc.start(compiler, {"-O1", "-o", image_, source});
  QVERIFY(gcc.waitForFinished(60000));
  QVERIFY2(gcc.exitCode() == 0, gcc.readAllStandardError().constData());
  QFile file(image_);
  QVERIFY(file.open(QIODevice::ReadOnly));
  facts_ = ReadFacts(file.readAll());
  QVERIFY(facts_.entry != 0);
  QVERIFY(facts_.greeting != 0);

  app_ = std::make_unique<kv::app::CApp>();
  QVERIFY(app_->InitInstance({}, kv::test::TestPaths()));
  window_ = app_->MainWindow();
  QSignalSpy started(window_, &kv::ui::VApp::startFinished);
  QVERIFY(started.wait(5000));
  window_->resize(1400, 900);
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_));
}

// Command 301 shows the open dialog; the user types the path, the PE parser
// is offered for it, OK opens the file in a tab; the parse and the scans end.
// Every step after the open works in the file window it opened.
void WalkthroughTest::init() {
  if (QTest::currentTestFunction() != QByteArray("openThroughTheOpenDialog")) QVERIFY(pane_ != nullptr);
}

void WalkthroughTest::openThroughTheOpenDialog() {
  QString parser;
  kv::test::DialogAnswerer answerer(window_, [&](kv::ui::DOpenfile& dialog) {
    // Typed as a user types it: the dialog looks at the name after a pause.
    dialog.FileBox()->lineEdit()->clear();
    QTest::keyClicks(dialog.FileBox()->lineEdit(), image_);
    if (!kv::test::WaitForOk(dialog)) return kv::test::DialogAnswerer::Cancel(dialog);
    parser = dialog.MainParserBox()->currentText();
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  });
  QVERIFY(window_->Command(kv::kCmdOpen));
  QCOMPARE(answerer.Count(), 1);
  QVERIFY2(parser.contains("PE", Qt::CaseInsensitive), qPrintable(parser));
  pane_ = window_->Tabber()->ActiveWindow();
  QVERIFY(pane_ != nullptr);
  QCOMPARE(window_->Tabber()->Title(window_->Tabber()->ActiveIndex()), QString("walk.exe"));
  QVERIFY(QTest::qWaitFor([&] { return Doc().IsReady() && !kv::ActivitiesOf(Doc()).Any(); }, 30000));
  QTest::qWait(100);
  const QStringList segments = pane_->SegmentRows();
  QVERIFY2(segments.join('|').contains(".text"), qPrintable(segments.join('|')));
  QVERIFY(pane_->LogText().contains("walk.exe"));
  Save("walkthrough_open.png");
}

// G, the name of the entry point as the parser gave it, Enter.
void WalkthroughTest::goToTheEntryPoint() {
  {
    kv::LockGuard markup(Doc().MarkupLock());
    QVERIFY(Doc().Names().NameAt(facts_.entry, 0) == u"start");
  }
  bool valid = false;
  Answer<kv::ui::DGoto> answer([&](kv::ui::DGoto& dialog) {
    QTest::keyClicks(dialog.Edit(), "start");
    valid = dialog.OkButton()->isEnabled();
    QTest::keyClick(dialog.Edit(), Qt::Key_Return);
  });
  Key(Qt::Key_G);
  QCOMPARE(answer.Count(), 1);
  QVERIFY(valid);
  QCOMPARE(Cursor(), facts_.entry);
  // On screen: the cursor on the first line of the address, the name line
  // "start", with the code line below it.
  const int row = Listing()->Page().Cursor();
  QCOMPARE(Listing()->Page().Row(row).position.address, facts_.entry);
  QCOMPARE(RowShowing("start"), row);
  QVERIFY(Listing()->Page().Row(row + 1).IsBody());
  QCOMPARE(Listing()->Page().Row(row + 1).position.address, facts_.entry);
}

// N on the entry: the dialog offers the name it has; a new one replaces it
// in the document, the listing and the names pane.
void WalkthroughTest::nameTheFunction() {
  QString offered;
  Answer<kv::ui::DName> answer([&](kv::ui::DName& dialog) {
    offered = dialog.Combo()->currentText();
    dialog.Combo()->setEditText("walk_entry");
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  });
  Key(Qt::Key_N);
  QCOMPARE(answer.Count(), 1);
  QCOMPARE(offered, QString("start"));
  {
    kv::LockGuard markup(Doc().MarkupLock());
    QVERIFY(Doc().Names().NameAt(facts_.entry, 0) == u"walk_entry");
  }
  QCOMPARE(Cursor(), facts_.entry);
  QVERIFY(RowShowing("walk_entry") >= 0);
  QCOMPARE(RowShowing("start"), -1);
  ShowSideTab(kNamesTab);
  auto* names = pane_->findChild<kv::ui::GlobalNamePane*>();
  QVERIFY(names != nullptr && names->isVisible());
  bool listed = false;
  for (std::int32_t row = 0; row < names->RowCount(); ++row) {
    const kv::NAME_DATA name = names->RowAt(row);
    if (name.address == facts_.entry) listed = name.text != nullptr && std::u16string_view(name.text) == u"walk_entry";
  }
  QVERIFY(listed);
}

// Insert: the line comment dialog of the cursor line; Ctrl+Enter keeps it.
void WalkthroughTest::commentALine() {
  QString title;
  Answer<kv::ui::DComment> answer([&](kv::ui::DComment& dialog) {
    title = dialog.windowTitle();
    QTest::keyClicks(dialog.Edit(), "runtime start-up");
    QTest::keyClick(dialog.Edit(), Qt::Key_Return, Qt::ControlModifier);
  });
  Key(Qt::Key_Insert);
  QCOMPARE(answer.Count(), 1);
  QCOMPARE(title, "Comment @ " + QString::fromStdU16String(std::u16string(Doc().TextOf(facts_.entry).View())));
  {
    kv::LockGuard markup(Doc().MarkupLock());
    QVERIFY(Doc().LineComments().GetComment(facts_.entry) == u"runtime start-up");
  }
  QVERIFY(RowShowing("runtime start-up") >= 0);
  Save("walkthrough_named_commented.png");
}

// B toggles a bookmark on the cursor line; the bookmarks tab lists it.
void WalkthroughTest::bookmarkTheLine() {
  QCOMPARE(Doc().Bookmarks().Count(), 0);
  Key(Qt::Key_B);
  QCOMPARE(Doc().Bookmarks().Count(), 1);
  QVERIFY(Doc().Bookmarks().BookmarkColour(facts_.entry, 1) >= 0);
  ShowSideTab(kBookmarksTab);
  auto* bookmarks = pane_->findChild<kv::ui::BookmarkPane*>();
  QVERIFY(bookmarks != nullptr && bookmarks->isVisible());
  QTRY_COMPARE(bookmarks->RowCount(), 1);
  QCOMPARE(bookmarks->RowAt(0).address, facts_.entry);
  // A second B removes it, a third puts it back (the walk keeps it).
  Key(Qt::Key_B);
  QCOMPARE(Doc().Bookmarks().Count(), 0);
  Key(Qt::Key_B);
  QCOMPARE(Doc().Bookmarks().Count(), 1);
}

// Shift+Down three times selects four lines; K collapses them. A click on
// the collapse box closes it: the line after the box is the one after the
// range.
void WalkthroughTest::collapseARange() {
  const Address start = Cursor();
  for (int i = 0; i < 3; ++i) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
    QCoreApplication::sendEvent(Listing(), &press);
  }
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
  QCoreApplication::sendEvent(Listing(), &release);
  Address selStart = 0;
  std::int64_t length = 0;
  QVERIFY(Listing()->Selection(&selStart, &length));
  QCOMPARE(selStart, start);
  const Address end = start + length;
  Key(Qt::Key_K);
  {
    kv::LockGuard markup(Doc().MarkupLock());
    QVERIFY(Doc().Collapses().HasCollapseAt(start));
  }
  // Back on the first line, whose collapse box is now on screen.
  int row = -1;
  for (int r = 0; r < Listing()->Page().Rows(); ++r) {
    if (Listing()->Page().Row(r).position.address == start && Listing()->Page().Row(r).IsBody()) row = r;
  }
  QVERIFY2(row >= 0, "the collapsed range's first line is not shown");
  QCOMPARE(Listing()->Page().Row(row).collapse, kv::kMarkOpenBox);
  const int gutter = Listing()->BodyLine().ZoneById(kv::ui::kZoneCollapse)->Left() + 6;
  QTest::mouseClick(Listing(), Qt::LeftButton, Qt::NoModifier, RowPoint(row, gutter));
  QCOMPARE(Listing()->Page().Row(row).collapse, kv::kMarkClosedBox);
  {
    kv::LockGuard markup(Doc().MarkupLock());
    QVERIFY(Doc().Collapses().IsClosed(start));
  }
  QCOMPARE(Listing()->Page().Row(row + 1).position.address, end);
  Save("walkthrough_collapsed.png");
}

// G to the greeting's address, A: the bytes become a string line that
// shows the text.
void WalkthroughTest::makeAString() {
  Answer<kv::ui::DGoto> answer([&](kv::ui::DGoto& dialog) {
    QTest::keyClicks(dialog.Edit(), Hex(facts_.greeting));
    QTest::keyClick(dialog.Edit(), Qt::Key_Return);
  });
  Key(Qt::Key_G);
  QCOMPARE(answer.Count(), 1);
  QCOMPARE(Cursor(), facts_.greeting);
  Key(Qt::Key_A);
  // The string line starts at the greeting and shows its text; the bytes
  // before it stay a line of their own, and the next line starts after the
  // string's zero.
  const int row = RowShowing(QString(kGreeting));
  QVERIFY2(row >= 0, qPrintable(QString::fromStdU16String(Listing()->Page().Row(Listing()->Page().Cursor()).text)));
  QCOMPARE(Listing()->Page().Row(row).position.address, facts_.greeting);
  QCOMPARE(Listing()->Page().Row(row + 1).position.address, facts_.greeting + kGreeting.size() + 1);
}

// Ctrl+F, hex mode, slot Find1, the greeting's first bytes: one result at
// the greeting, shown in the Find1 pane.
void WalkthroughTest::findAHexPatternInFind1() {
  const QString pattern = QString(kGreeting.left(8).toHex());
  Answer<kv::ui::FindDialog> answer([&](kv::ui::FindDialog& dialog) {
    qobject_cast<QAbstractButton*>(dialog.Control(22))->click();
    qobject_cast<QAbstractButton*>(dialog.Control(81))->click();
    QTest::keyClicks(dialog.PatternBox()->Editor(), pattern);
    QTest::keyClick(dialog.PatternBox()->Editor(), Qt::Key_Return);
  });
  Key(Qt::Key_F, Qt::ControlModifier);
  QCOMPARE(answer.Count(), 1);
  kv::FindState::Of(Doc())->Wait();
  const kv::FindResult& result = kv::FindState::Of(Doc())->Result(0);
  QCOMPARE(result.Count(), 1);
  ShowSideTab(kFind1Tab);
  kv::ui::FindPane* find1 = FindPaneOf(0);
  QVERIFY(find1 != nullptr);
  QTRY_VERIFY(find1->isVisible());
  QTRY_COMPARE(find1->RowCount(), 1);
  kv::ResultLine line;
  QVERIFY(find1->RowAt(0, &line));
  QCOMPARE(line.position.address, facts_.greeting);
  // A hex find's result shows the bytes it matched.
  QVERIFY2(QString::fromStdU16String(line.text).contains(QString(kGreeting.left(8).toHex(' ').toUpper())),
           qPrintable(QString::fromStdU16String(line.text)));
}

// Ctrl+F, line mode, slot Find2, "call": every result line is a call; the
// call of the entry's code is among them.
void WalkthroughTest::findALinePatternInFind2() {
  Answer<kv::ui::FindDialog> answer([&](kv::ui::FindDialog& dialog) {
    qobject_cast<QAbstractButton*>(dialog.Control(21))->click();
    qobject_cast<QAbstractButton*>(dialog.Control(82))->click();
    dialog.PatternBox()->SetText("call");
    QTest::keyClick(dialog.PatternBox()->lineEdit(), Qt::Key_Return);
  });
  Key(Qt::Key_F, Qt::ControlModifier);
  QCOMPARE(answer.Count(), 1);
  kv::FindState::Of(Doc())->Wait();
  QVERIFY(kv::FindState::Of(Doc())->Result(1).Count() > 0);
  ShowSideTab(kFind2Tab);
  kv::ui::FindPane* find2 = FindPaneOf(1);
  QVERIFY(find2 != nullptr);
  QTRY_VERIFY(find2->isVisible());
  QTRY_VERIFY(find2->RowCount() > 0);
  QCOMPARE(find2->RowCount(), kv::FindState::Of(Doc())->Result(1).Count());
  for (std::int32_t row = 0; row < find2->RowCount(); ++row) {
    kv::ResultLine line;
    QVERIFY(find2->RowAt(row, &line));
    QVERIFY2(QString::fromStdU16String(line.text).contains("call", Qt::CaseInsensitive), qPrintable(QString::fromStdU16String(line.text)));
    if (callLine_ == kv::kNoAddress && line.position.address >= facts_.entry) callLine_ = line.position.address;
  }
  QVERIFY(callLine_ != kv::kNoAddress);
  // The Find2 tab's results picture.
  Save("walkthrough_find2.png");
}

// A double click on the Find2 row of the call moves the listing there; a
// click on the call's operand follows it; Backspace comes back.
void WalkthroughTest::followAReferenceAndGoBack() {
  kv::ui::FindPane* find2 = FindPaneOf(1);
  std::int32_t row = -1;
  for (std::int32_t r = 0; r < find2->RowCount() && row < 0; ++r) {
    kv::ResultLine line;
    if (find2->RowAt(r, &line) && line.position.address == callLine_) row = r;
  }
  QVERIFY(row >= 0);
  find2->Rows().SetCurrent(row);
  find2->update();
  const int visible = row - find2->Rows().TopRow();
  const kv::ui::BZone* address = find2->Line().ZoneById(kv::ui::BResultPane::kAddress);
  QTest::mouseDClick(find2, Qt::LeftButton, Qt::NoModifier,
                     QPoint(address->Left() + address->Width() / 2 - find2->HorizontalOffset(), find2->RowY(visible)));
  QTRY_COMPARE(Cursor(), callLine_);

  const int cursor = Listing()->Page().Cursor();
  const std::u16string text = Listing()->Page().Row(cursor).text;
  // The operand: the text after the mnemonic.
  const std::size_t call = text.find(u"call");
  QVERIFY(call != std::u16string::npos);
  std::size_t operand = text.find_first_not_of(u' ', call + 4);
  QVERIFY(operand != std::u16string::npos);
  const auto* body = static_cast<const kv::ui::BZoneChar*>(Listing()->BodyLine().ZoneById(kv::ui::kZoneBody));
  const int x = body->Left() + 4 + static_cast<int>(operand + 1) * body->CharExtents() + body->CharExtents() / 2;
  QTest::mouseClick(Listing(), Qt::LeftButton, Qt::NoModifier, RowPoint(cursor, x));
  QTRY_VERIFY2(Cursor() != callLine_, qPrintable(QString::fromStdU16String(text)));
  const Address target = Cursor();
  // The operand names the target: by its name when it has one, else by its
  // address.
  {
    kv::LockGuard markup(Doc().MarkupLock());
    const std::u16string name = Doc().Names().NameAt(target, 0);
    const QString shown = QString::fromStdU16String(text);
    QVERIFY2(name.empty() ? shown.contains(Hex(target), Qt::CaseInsensitive)
                          : shown.contains(QString::fromStdU16String(name)),
             qPrintable(shown + " -> " + Hex(target)));
  }
  Key(Qt::Key_Backspace);
  QCOMPARE(Cursor(), callLine_);
}

// Command 310: in the File tab of the options dialog FileShowDumpBytes is
// set to disable and applied: the listing's dump column goes.
void WalkthroughTest::changeAnOptionAndApplyIt() {
  const kv::ui::BZone* dump = Listing()->BodyLine().ZoneById(kv::ui::kZoneDump);
  QVERIFY(dump->VisibleWidth() > 0);
  const int bodyLeft = Listing()->BodyLine().ZoneById(kv::ui::kZoneBody)->Left();
  bool applied = false;
  QString shown;
  auto step = std::make_shared<std::function<void()>>();
  *step = [&, step] {
    auto* dialog = qobject_cast<kv::ui::DProperty*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return QTimer::singleShot(10, *step);
    kv::ui::BPropertyView* file = dialog->View(0);
    int row = -1;
    for (int r = 0; r < file->RowCount(); ++r) {
      if (std::u16string_view(file->Row(r)->Name()) == u"FileShowDumpBytes") row = r;
    }
    if (row < 0) return dialog->reject();
    // The drop list opens on the click; Up and Enter choose "disable".
    auto keys = std::make_shared<std::function<void()>>();
    *keys = [file, keys] {
      auto* list = file->viewport()->findChild<kv::ui::DropList*>("DropList");
      if (list == nullptr || !list->view()->isVisible()) return QTimer::singleShot(10, *keys);
      QTest::keyClick(list->view(), Qt::Key_Up);
      QTest::keyClick(list->view(), Qt::Key_Return);
    };
    QTimer::singleShot(10, *keys);
    QTest::mouseClick(file->viewport(), Qt::LeftButton, Qt::NoModifier, file->ValueCell(row).center());
    shown = QString::fromStdU16String(std::u16string(file->Row(row)->Text()));
    applied = dialog->ApplyButton()->isEnabled();
    dialog->grab().save(Picture("walkthrough_options.png"));
    QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
    if (dialog->isVisible()) dialog->reject();
  };
  QTimer::singleShot(10, *step);
  QVERIFY(window_->Command(kv::kCmdOptions));
  QCOMPARE(shown, QString("disable"));
  QVERIFY(applied);
  QVERIFY(!Doc().GetOptions().File.FileShowDumpBytes.Value());
  QTRY_COMPARE(Listing()->BodyLine().ZoneById(kv::ui::kZoneDump)->VisibleWidth(), 0);
  QVERIFY(Listing()->BodyLine().ZoneById(kv::ui::kZoneBody)->Left() < bodyLeft);
  QTRY_VERIFY(!Listing()->States()->IsPushed(kv::kCmdShowDumpBytes));
  // The markup of the walk is all still there.
  QCOMPARE(Cursor(), callLine_);
  {
    kv::LockGuard markup(Doc().MarkupLock());
    QVERIFY(Doc().Names().NameAt(facts_.entry, 0) == u"walk_entry");
    QVERIFY(Doc().LineComments().GetComment(facts_.entry) == u"runtime start-up");
  }
  QCOMPARE(Doc().Bookmarks().Count(), 1);
  Save("walkthrough_option_applied.png");
}

void WalkthroughTest::cleanupTestCase() {
  if (app_ != nullptr) {
    // Closing asks whether to keep the markup: the walk keeps nothing.
    window_ = nullptr;
    pane_ = nullptr;
    app_.reset();
  }
  qInfo("walk: %lld ms", static_cast<long long>(clock_.elapsed()));
}

QTEST_MAIN(WalkthroughTest)
#include "walkthrough_test.moc"
