// The listing's small dialogs headless: go to (number, name, "0O", the list
// while typing, the history), name ("%A", clearing, a taken name), comment
// (Enter and Ctrl+Enter), bookmark (a flag click selects its radio) and the
// array dialog; each wired command changes the document when driven through
// FileDizaPane::Command with the modal dialog answered by a timer. Pictures
// of every dialog go to the build folder.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app_test_support.h"
#include "config/command_ids.h"
#include "document/file_document.h"
#include "platform/lock.h"
#include "support/idle_document.h"
#include "ui/dialogs/bookmark_dialog.h"
#include "ui/dialogs/comment_dialog.h"
#include "ui/dialogs/goto_dialog.h"
#include "ui/dialogs/listing_dialogs.h"
#include "ui/dialogs/maker_array_dialog.h"
#include "ui/dialogs/name_dialog.h"
#include "ui/listing/file_diza_pane.h"

using kv::Address;
using kv::test::Answer;
using kv::ui::FileDizaPane;

namespace {

// The segments DialogsDocument makes start at these addresses, so the tests' expected addresses
// are offsets from them: 0x1030 is kCode + 0x30, and "2100" typed in the go to dialog lands inside
// the data segment.
constexpr Address kCode = 0x1000;
constexpr Address kData = 0x2000;

// An idle document over a 0x1000-byte buffer with a code segment, a data segment and four names.
// ok records whether every step of the set-up succeeded, and each test checks it before anything
// else. The name "outside" at 0x9000 lies in neither segment, and the go to rows use it as a name
// that must be refused.
class DialogsDocument final : public kv::test_support::IdleDocument {
 public:
  DialogsDocument() : IdleDocument(QDir::tempPath().toStdString() + "/korvane-dialogs-XXXXXX", Bytes()) {
    Open(kv::test_support::IdleServices(), 32);
    // The steps are chained with &&, so the first one that fails skips the rest and leaves ok
    // false instead of building on a half-made document.
    ok = Started() && Code(kCode, 0, 0x800) && Data(kData, 0x800, 0x800);
    ok = ok && Doc().Names().AddName(kCode + 0x10, u"start") && Doc().Names().AddName(kCode + 0x20, u"restart") &&
         Doc().Names().AddName(kData, u"table") && Doc().Names().AddName(0x9000, u"outside");
  }
  bool ok = false;

 private:
  // The first 0x800 bytes all hold one value and the last 0x800 are zero; the Code and Data calls
  // above split the buffer at the same 0x800 boundary.
  static std::vector<std::uint8_t> Bytes() {
    std::vector<std::uint8_t> bytes(0x1000, 0x90);
    std::fill(bytes.begin() + 0x800, bytes.end(), 0);
    return bytes;
  }
};

// A listing pane attached to a DialogsDocument, with the document window's queue delivering every
// message both as the listing and as a descendant to the pane's OnMessage. The name test's check
// that the new name line appears in the page's rows depends on this delivery.
struct Fixture {
  DialogsDocument document;
  FileDizaPane pane;

  Fixture() {
    pane.resize(900, 420);
    pane.AttachDocument(&document.Doc());
    auto deliver = [this](const kv::Message& message) { pane.OnMessage(message); };
    document.Window().Queue().SetListing(deliver);
    document.Window().Queue().AddDescendant(deliver);
    // The pane is shown, put at the top and told it moved before any test calls GoToAddress or
    // reads CursorAddress.
    pane.show();
    pane.Page().Top();
    pane.AfterMove();
  }
  kv::FileDocument& Doc() { return document.Doc(); }
  // The address of the page row the cursor stands on; the commands' results are checked through
  // it.
  Address CursorAddress() { return pane.Page().Row(pane.Page().Cursor()).position.address; }
};

// Processing events before the grab lets the shown widget lay itself out and paint. A failing
// QVERIFY here returns from this helper only, not from the test that called it.
void SaveShot(QWidget& widget, const char* name) {
  widget.show();
  QCoreApplication::processEvents();
  QVERIFY(widget.grab().save(QString(KORVANE_PICTURE_DIR) + "/" + name));
}

// Select all and Backspace empty the field first, so the typed text replaces what a dialog
// pre-filled rather than being appended to it. keyClicks then types key by key, so the dialog
// validates after each character as it would for a user.
void Type(QLineEdit* edit, const QString& text) {
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
}

}  // namespace

class DialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void goToValidatesNumbersAndNames_data();
  void goToValidatesNumbersAndNames();
  void goToListFollowsTheTyping();
  void goToCommandMovesAndKeepsTheHistory();
  void nameCommandExpandsClearsAndRefusesTakenNames();
  void commentEnterBreaksTheLineAndCtrlEnterIsOk();
  void commentCommandsSetTheLineAndOnlineComment();
  void bookmarkFlagClickSelectsItsRadio();
  void arrayDialogShapesTheMadeRegion();
  void pictures();
};

// Each row gives the edit text and whether OK must end enabled. "5000" is a well-formed number but
// lies outside both segments, so it is refused just as the unknown name and the out-of-segment
// name are.
void DialogsTest::goToValidatesNumbersAndNames_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("valid");
  QTest::newRow("hex address") << "1010" << true;
  QTest::newRow("hex with backtick") << "0`2010" << true;
  QTest::newRow("name") << "start" << true;
  QTest::newRow("digit then O") << "0O" << false;
  QTest::newRow("name outside segments") << "outside" << false;
  QTest::newRow("no such name") << "nothing" << false;
  QTest::newRow("address outside segments") << "5000" << false;
  QTest::newRow("empty") << "" << false;
}

void DialogsTest::goToValidatesNumbersAndNames() {
  QFETCH(QString, text);
  QFETCH(bool, valid);
  DialogsDocument document;
  QVERIFY(document.ok);
  kv::ui::DGoto dialog(document.Doc());
  // OK is checked before typing so that the empty row proves OK stays disabled, not merely that it
  // becomes disabled.
  QVERIFY(!dialog.OkButton()->isEnabled());  // OK starts disabled
  Type(dialog.Edit(), text);
  QCOMPARE(dialog.OkButton()->isEnabled(), valid);
}

// The history was added as "2000" then "start" and the list shows "start" first. Typing filters it
// to the names "restart" and "start"; changing the last letter to "T" must empty the list, since
// the compare is case-sensitive.
void DialogsTest::goToListFollowsTheTyping() {
  DialogsDocument document;
  QVERIFY(document.ok);
  document.Doc().GoToHistory().SetCapacity(16);
  document.Doc().GoToHistory().Add(u"2000");
  document.Doc().GoToHistory().Add(u"start");
  kv::ui::DGoto dialog(document.Doc());
  auto entries = [&] {
    QStringList list;
    for (int i = 0; i < dialog.List()->count(); ++i) list << dialog.List()->item(i)->text();
    return list;
  };
  QCOMPARE(entries(), QStringList({"start", "2000"}));
  QTest::keyClicks(dialog.Edit(), "start");
  QCOMPARE(entries(), QStringList({"restart", "start"}));
  QTest::keyClick(dialog.Edit(), Qt::Key_Backspace);
  QTest::keyClicks(dialog.Edit(), "T");  // exact compare: no "starT"
  QVERIFY(entries().isEmpty());
  QVERIFY(!dialog.OkButton()->isEnabled());
  dialog.Edit()->selectAll();
  QTest::keyClick(dialog.Edit(), Qt::Key_Backspace);
  QCOMPARE(entries(), QStringList({"start", "2000"}));  // the history again
  // Choosing an entry copies it and validates, and the list stays.
  QTest::keyClick(dialog.Edit(), Qt::Key_Down);
  QTest::keyClick(dialog.Edit(), Qt::Key_Down);
  QCOMPARE(dialog.Edit()->text(), QString("2000"));
  QVERIFY(dialog.OkButton()->isEnabled());
  QCOMPARE(entries(), QStringList({"start", "2000"}));
  const QRect first = dialog.List()->visualItemRect(dialog.List()->item(0));
  // The item rect is taken before show, but the dialog must be shown for the click on the list's
  // viewport to be delivered.
  dialog.show();
  QTest::mouseClick(dialog.List()->viewport(), Qt::LeftButton, {}, first.center());
  QCOMPARE(dialog.Edit()->text(), QString("start"));
  QVERIFY(dialog.OkButton()->isEnabled());
}

void DialogsTest::goToCommandMovesAndKeepsTheHistory() {
  Fixture f;
  QVERIFY(f.document.ok);
  // Answer polls for the modal DGoto that Command opens and answers it; a Count of 1 proves that
  // exactly one dialog was shown and answered.
  auto goTo = [&](const QString& text) {
    Answer<kv::ui::DGoto> answer([&](kv::ui::DGoto& dialog) {
      Type(dialog.Edit(), text);
      QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    QVERIFY(f.pane.Command(kv::kCmdGoTo));
    QCOMPARE(answer.Count(), 1);
  };
  goTo("2100");
  QCOMPARE(f.CursorAddress(), Address{0x2100});
  goTo("restart");
  QCOMPARE(f.CursorAddress(), kCode + 0x20);
  goTo("2100");
  QCOMPARE(f.CursorAddress(), Address{0x2100});
  // Going to "2100", "restart" and "2100" leaves two entries with "2100" first: the repeated text
  // moves to the front instead of being added a second time.
  const kv::BStringList& history = f.Doc().GoToHistory();
  QCOMPARE(history.Count(), 2);
  QVERIFY(history.At(0) == u"2100");
  QVERIFY(history.At(1) == u"restart");
  // Cancel goes nowhere and remembers nothing.
  Answer<kv::ui::DGoto> cancel([](kv::ui::DGoto& dialog) {
    QTest::keyClicks(dialog.Edit(), "table");
    dialog.reject();
  });
  QVERIFY(f.pane.Command(kv::kCmdGoTo));
  QCOMPARE(f.CursorAddress(), Address{0x2100});
  QCOMPARE(history.Count(), 2);
}

void DialogsTest::nameCommandExpandsClearsAndRefusesTakenNames() {
  Fixture f;
  QVERIFY(f.document.ok);
  QVERIFY(f.pane.GoToAddress(kCode + 0x30));
  bool takenRefused = false;
  // The dialog opens with the default name "addr_1030". The taken name "table" must disable OK;
  // then "fn_%A" is accepted and %A becomes the address, giving "fn_1030".
  Answer<kv::ui::DName> name([&](kv::ui::DName& dialog) {
    QCOMPARE(dialog.windowTitle(), QString("Name @ 1030"));
    QCOMPARE(dialog.Combo()->currentText(), QString("addr_1030"));
    dialog.Combo()->setEditText("table");
    takenRefused = !dialog.OkButton()->isEnabled();
    dialog.Combo()->setEditText("fn_%A");
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  });
  QVERIFY(f.pane.Command(kv::kCmdName));
  QCOMPARE(name.Count(), 1);
  QVERIFY(takenRefused);
  QVERIFY(f.Doc().Names().NameAt(kCode + 0x30, 0) == u"fn_1030");
  // The listing shows the new name line above the address.
  bool shown = false;
  // The name line is found by scanning every row on the page rather than a fixed row, so the check
  // holds wherever the pane places it.
  for (int row = 0; row < f.pane.Page().Rows(); ++row) shown |= f.pane.Page().Row(row).text == u"fn_1030";
  QVERIFY(shown);

  // Clearing the text of a named address enables OK and removes the name.
  QVERIFY(f.pane.GoToAddress(kCode + 0x30));
  bool clearEnabled = false;
  // The address now has a name, so the dialog opens with it and lists it in its history. Empty
  // text is allowed here, and OK with it removes the name.
  Answer<kv::ui::DName> clear([&](kv::ui::DName& dialog) {
    QCOMPARE(dialog.Combo()->currentText(), QString("fn_1030"));
    QVERIFY(dialog.Combo()->findText("fn_1030") >= 0);  // the history lists it
    dialog.Combo()->setEditText("");
    clearEnabled = dialog.OkButton()->isEnabled();
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  });
  QVERIFY(f.pane.Command(kv::kCmdName));
  QVERIFY(clearEnabled);
  QCOMPARE(f.Doc().Names().NameCountAt(kCode + 0x30), 0);
}

void DialogsTest::commentEnterBreaksTheLineAndCtrlEnterIsOk() {
  kv::ui::DComment dialog("Comment @ 00001000", "old");
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  // Plain Return inserts a line break and keeps the dialog open; Ctrl+Return accepts, and Text
  // still returns both lines after the dialog closes.
  QTest::keyClick(dialog.Edit(), Qt::Key_Return);
  QTest::keyClicks(dialog.Edit(), "new");
  QVERIFY(dialog.isVisible());
  QCOMPARE(dialog.Text(), QString("old\nnew"));
  QTest::keyClick(dialog.Edit(), Qt::Key_Return, Qt::ControlModifier);
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  QVERIFY(!dialog.isVisible());
  QCOMPARE(dialog.Text(), QString("old\nnew"));
  // Resizable, never below its minimum.
  const QSize minimum = dialog.minimumSize();
  QVERIFY(minimum.width() > 0 && minimum.height() > 0);
  // A resize below the minimum is clamped to exactly the minimum size.
  dialog.resize(10, 10);
  QCOMPARE(dialog.size(), minimum);
}

void DialogsTest::commentCommandsSetTheLineAndOnlineComment() {
  Fixture f;
  QVERIFY(f.document.ok);
  QVERIFY(f.pane.GoToAddress(kCode + 0x40));
  Answer<kv::ui::DComment> line([](kv::ui::DComment& dialog) {
    QCOMPARE(dialog.windowTitle(), QString("Comment @ 1040"));
    QTest::keyClicks(dialog.Edit(), "loop head");
    QTest::keyClick(dialog.Edit(), Qt::Key_Return);
    QTest::keyClicks(dialog.Edit(), "second line");
    // The keypad Enter with Ctrl accepts as well; the two typed lines are stored as one comment
    // with a line count of 2.
    QTest::keyClick(dialog.Edit(), Qt::Key_Enter, Qt::ControlModifier);
  });
  QVERIFY(f.pane.Command(kv::kCmdCommentLine));
  QCOMPARE(line.Count(), 1);
  QVERIFY(f.Doc().LineComments().GetComment(kCode + 0x40) == u"loop head\nsecond line");
  QCOMPARE(f.Doc().LineComments().LineCount(kCode + 0x40), 2);

  // The online comment is kept apart from the line comment: the dialog opens empty although the
  // address already has a line comment.
  Answer<kv::ui::DComment> online([](kv::ui::DComment& dialog) {
    QVERIFY(dialog.Edit()->toPlainText().isEmpty());
    QTest::keyClicks(dialog.Edit(), "counter");
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  });
  QVERIFY(f.pane.Command(kv::kCmdCommentOnline));
  QVERIFY(f.Doc().OnlineComments().GetComment(kCode + 0x40) == u"counter");
  // The line comment opens with its text; emptying it removes the comment.
  Answer<kv::ui::DComment> remove([](kv::ui::DComment& dialog) {
    QCOMPARE(dialog.Edit()->toPlainText(), QString("loop head\nsecond line"));
    dialog.Edit()->clear();
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  });
  QVERIFY(f.pane.GoToAddress(kCode + 0x40));
  QVERIFY(f.pane.Command(kv::kCmdCommentLine));
  QCOMPARE(f.Doc().LineComments().LineCount(kCode + 0x40), 0);
  QVERIFY(f.Doc().OnlineComments().GetComment(kCode + 0x40) == u"counter");
}

void DialogsTest::bookmarkFlagClickSelectsItsRadio() {
  kv::ui::DBookmark dialog("note", 0);
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  QVERIFY(dialog.Radio(0)->isChecked());
  QCOMPARE(dialog.NoteEdit()->maxLength(), 256);
  // The flags are clicked in a shuffled order, so each click must select its own radio and set
  // Kind, not simply advance to the next one.
  for (int kind : {2, 3, 1, 0}) {
    QTest::mouseClick(dialog.Flag(kind), Qt::LeftButton);
    QVERIFY(dialog.Radio(kind)->isChecked());
    QCOMPARE(dialog.Kind(), kind);
  }
  // Through the command the bookmarks tab uses: g stores 0xFF0000 and opens
  // with g again.
  DialogsDocument document;
  QVERIFY(document.ok);
  Answer<kv::ui::DBookmark> green([](kv::ui::DBookmark& d) {
    QTest::keyClicks(d.NoteEdit(), "entry");
    QTest::mouseClick(d.Flag(1), Qt::LeftButton);
    QTest::mouseClick(d.OkButton(), Qt::LeftButton);
  });
  QVERIFY(kv::ui::RunBookmarkDialog(nullptr, document.Doc(), kCode));
  QCOMPARE(document.Doc().Bookmarks().BookmarkColour(kCode, 1), std::int64_t{0xFF0000});
  int reopened = -1;
  QString note;
  Answer<kv::ui::DBookmark> again([&](kv::ui::DBookmark& d) {
    reopened = d.Kind();
    note = d.Note();
    d.reject();
  });
  QVERIFY(!kv::ui::RunBookmarkDialog(nullptr, document.Doc(), kCode));
  QCOMPARE(reopened, 1);
  QCOMPARE(note, QString("entry"));
}

void DialogsTest::arrayDialogShapesTheMadeRegion() {
  // The dialog alone: no element, no OK.
  kv::ArrayDialogValues empty = kv::OpenArrayDialog(4, 3);
  kv::ArrayDialogChecks checks;
  kv::ui::DMakerArray none(empty, checks);
  QVERIFY(!none.OkButton()->isEnabled());

  Fixture f;
  QVERIFY(f.document.ok);
  // ArrayDialogMemory lasts for the whole run, so it is reset here and again at the end; otherwise
  // one test's choices would pre-fill another test's dialog.
  kv::ArrayDialogMemory() = kv::ArrayDialogChecks{};
  QVERIFY(f.pane.GoToAddress(kData + 0x100));
  // Two Shift+Down presses from 0x2100 extend a selection, and it is read only after the Shift
  // release has been delivered.
  for (int i = 0; i < 2; ++i) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
    QCoreApplication::sendEvent(&f.pane, &press);
  }
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
  QCoreApplication::sendEvent(&f.pane, &release);
  Address start = 0;
  std::int64_t length = 0;
  QVERIFY(f.pane.Selection(&start, &length));
  QVERIFY(length >= 8);
  QString shownBytes, shownElements, shownPerLine;
  Answer<kv::ui::DMakerArray> answer([&](kv::ui::DMakerArray& dialog) {
    shownBytes = dialog.BytesField()->text();
    shownElements = dialog.ElementsField()->text();
    shownPerLine = dialog.PerLineEdit()->text();
    Type(dialog.PerLineEdit(), "2");
    dialog.CollapsedBox()->setChecked(true);
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  });
  QVERIFY(f.pane.Command(kv::kCmdWord));
  QCOMPARE(answer.Count(), 1);
  // For the word command the dialog shows the selected byte count and half as many elements; with
  // a 16-byte selection that is "16" and "8". The per-line field opens at "8" before the answer
  // sets it to 2.
  QCOMPARE(shownBytes, QString::number(length));
  QCOMPARE(shownElements, QString::number(length / 2));
  QCOMPARE(shownPerLine, QString("8"));
  QVERIFY(kv::ArrayDialogMemory().collapsed);  // kept for the run
  // The markup lock is held while the collapse region is read. The guard lasts to the end of the
  // function, so the reset below also runs under it.
  kv::LockGuard markup(f.Doc().MarkupLock());
  QVERIFY(f.Doc().Collapses().HasCollapseAt(start));
  QVERIFY(f.Doc().Collapses().IsClosed(start));
  kv::ArrayDialogMemory() = kv::ArrayDialogChecks{};
}

void DialogsTest::pictures() {
  DialogsDocument document;
  QVERIFY(document.ok);
  document.Doc().GoToHistory().SetCapacity(16);
  document.Doc().GoToHistory().Add(u"1010");
  {
    kv::ui::DGoto dialog(document.Doc());
    QTest::keyClicks(dialog.Edit(), "sta");
    SaveShot(dialog, "dialog_goto.png");
  }
  {
    kv::ui::DName dialog(document.Doc(), kv::OpenNameDialog(document.Doc(), kCode + 0x10, kv::DIZA_POS{}));
    SaveShot(dialog, "dialog_name.png");
  }
  {
    kv::ui::DComment dialog("Comment @ 00001040", "loop head\nsecond line");
    SaveShot(dialog, "dialog_comment.png");
  }
  {
    kv::ui::DBookmark dialog("entry point", 2);
    SaveShot(dialog, "dialog_bookmark.png");
  }
  {
    kv::ArrayDialogValues values = kv::OpenArrayDialog(2, 10);
    kv::ArrayDialogChecks checks;
    kv::ui::DMakerArray dialog(values, checks);
    SaveShot(dialog, "dialog_array.png");
  }
  qInfo("pictures in %s", KORVANE_PICTURE_DIR);
}

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
