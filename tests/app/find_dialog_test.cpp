// The Find dialog headless: the hexadecimal byte editor's keys and paste,
// the data file and selection rules as the controls show them, a history
// entry bringing back its flags, OK's defaults and an empty pattern, the
// pattern help, finds started through the listing's Find command in both
// slots, and a slot's Cancel with the refresh on the find's end message.
// Pictures of the dialog in line and in hex mode are saved beside the test.
//
// The document is an idle one (no parser runs) over a file of a code segment
// of NOPs and a data segment with a string; its messages for the listing
// reach the pane through the headless window's queue.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <functional>

#include "config/command_ids.h"
#include "document/messages.h"
#include "scans/find_flags.h"
#include "scans/find_state.h"
#include "session/find_dialog_model.h"
#include "support/idle_document.h"
#include "ui/dialogs/find_dialog.h"
#include "ui/dialogs/hex_combobox.h"
#include "ui/dialogs/hex_editline.h"
#include "ui/listing/file_diza_pane.h"

using kv::Address;
using kv::ui::FileDizaPane;
using kv::ui::FindDialog;
using kv::ui::HexEditline;

namespace {

constexpr Address kCode = 0x1000;
constexpr Address kData = 0x2000;

std::vector<std::uint8_t> Bytes() {
  std::vector<std::uint8_t> bytes(0x1000, 0x90);
  std::fill(bytes.begin() + 0x800, bytes.end(), 0);
  const char text[] = "hello, find";
  std::memcpy(bytes.data() + 0x800, text, sizeof text);
  return bytes;
}

// codeSize 0: a data file (no decoder) with the data segment only.
class FindDocument final : public kv::test_support::IdleDocument {
 public:
  explicit FindDocument(std::int32_t codeSize = 32)
      : IdleDocument(QDir::tempPath().toStdString() + "/korvane-find-XXXXXX", Bytes()) {
    kv::DocumentServices services = kv::test_support::IdleServices();
    services.makeFindResults = [](kv::FileDocument& d) { return kv::FindState::Make(d); };
    Open(services, codeSize);
    ok = Started() && (codeSize == 0 || Code(kCode, 0, 0x800)) && Data(kData, 0x800, 0x800);
  }
  kv::FindState& Finds() { return *kv::FindState::Of(Doc()); }
  bool ok = false;
};

// A dialog over a document and what the listing knows, as the Find command
// opens it.
struct DialogFixture {
  FindDocument document;
  kv::FindDialogModel model;
  FindDialog dialog;

  explicit DialogFixture(const kv::FindContext& context = {}, std::int32_t codeSize = 32)
      : document(codeSize), model(document.Doc(), context), dialog(model) {
    dialog.show();
  }
  QAbstractButton* Button(int id) { return qobject_cast<QAbstractButton*>(dialog.Control(id)); }
  bool Checked(int id) { return Button(id)->isChecked(); }
  bool Enabled(int id) { return Button(id)->isEnabled(); }
};

kv::FindContext Selecting() {
  kv::FindContext context;
  context.hasByteSelection = true;
  context.selectionLow = kCode + 4;
  context.selectionHigh = kCode + 7;
  return context;
}

// Runs answer on the Find dialog once it is open under pane (the dialog is
// modal: the answer runs inside its loop). A dialog the answer left open (a
// check failed half-way) is cancelled, so a failure never hangs the test.
void WhenDialogOpens(FileDizaPane& pane, std::function<void(FindDialog&)> answer) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [&pane, answer, poll] {
    auto* dialog = pane.findChild<FindDialog*>();
    if (dialog != nullptr && dialog->isVisible()) {
      answer(*dialog);
      if (dialog->isVisible()) dialog->reject();
      return;
    }
    QTimer::singleShot(10, &pane, *poll);
  };
  QTimer::singleShot(0, &pane, *poll);
}

QString SavePicture(QWidget& widget, const QString& name) {
  const QString path = QString(KORVANE_PICTURE_DIR) + "/" + name;
  return widget.grab().save(path) ? path : QString();
}

}  // namespace

class FindDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void hexEditorKeys();
  void hexEditorPasteAndKeysForTheParent();
  void dataFileRules();
  void selectionDisablesWhatItDisables();
  void historyEntryRestoresItsFlags();
  void okDefaultsAndAnEmptyPattern();
  void patternHelpInLineModeOnly();
  void patternBoxSwitchesWithHexDump();
  void findsStartedFromTheDialogFillBothSlots();
  void slotCancelAndTheEndMessage();
  void pictures();
};

void FindDialogTest::hexEditorKeys() {
  HexEditline editor;
  editor.resize(300, 24);
  editor.show();
  editor.setFocus();
  // A digit before a pair inserts a byte and stands on its low digit; "?"
  // there does nothing; the second digit completes the byte.
  QTest::keyClicks(&editor, "e");
  QCOMPARE(editor.Text(), QString("E0"));
  QCOMPARE(editor.Caret(), 1);
  QTest::keyClicks(&editor, "?");
  QCOMPARE(editor.Text(), QString("E0"));
  QTest::keyClicks(&editor, "8?");
  QCOMPARE(editor.Text(), QString("E8??"));
  // Backspace after the first digit of a new byte removes the whole byte.
  QTest::keyClicks(&editor, "4");
  QCOMPARE(editor.Text(), QString("E8??40"));
  QTest::keyClick(&editor, Qt::Key_Backspace);
  QCOMPARE(editor.Text(), QString("E8??"));
  QCOMPARE(editor.Caret(), 4);
  // Moves by digit; Delete inside a byte removes it.
  QTest::keyClick(&editor, Qt::Key_Home);
  QTest::keyClick(&editor, Qt::Key_Right);
  QCOMPARE(editor.Caret(), 1);
  QTest::keyClicks(&editor, "z");
  QCOMPARE(editor.Text(), QString("E8??"));
  QTest::keyClick(&editor, Qt::Key_Delete);
  QCOMPARE(editor.Text(), QString("??"));
  QTest::keyClick(&editor, Qt::Key_End);
  QCOMPARE(editor.Caret(), 2);
  // The caret's place: pairs of two cells and four pixels.
  const int width = QFontMetrics(editor.font()).horizontalAdvance(QLatin1Char('0'));
  QCOMPARE(editor.CaretX() - 3, (width + 2) * 2);
  QTest::keyClick(&editor, Qt::Key_Left);
  QCOMPARE(editor.CaretX() - 3, width - 1);
}

void FindDialogTest::hexEditorPasteAndKeysForTheParent() {
  QWidget parent;
  auto* editor = new HexEditline(&parent);
  editor->SetMaxLength(8);
  parent.show();
  editor->setFocus();
  struct {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
  } pastes[] = {{Qt::Key_V, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ShiftModifier}, {Qt::Key_P, Qt::ControlModifier}};
  QApplication::clipboard()->setText("90 ?? e8");
  for (const auto& paste : pastes) {
    editor->SetText("");
    QTest::keyClick(editor, paste.key, paste.mods);
    QCOMPARE(editor->Text(), QString("90??E8"));
  }
  // The maximum length cuts the second paste to one byte.
  QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(editor->Text(), QString("90??E890"));
  // The dialog's keys go on to the parent.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_PageDown, Qt::Key_Up, Qt::Key_F3}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &press);
    QVERIFY2(!press.isAccepted(), qPrintable(QString::number(key, 16)));
  }
  QKeyEvent digit(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QCoreApplication::sendEvent(editor, &digit);
  QVERIFY(digit.isAccepted());
}

void FindDialogTest::dataFileRules() {
  DialogFixture f({}, 0);
  QVERIFY(f.document.ok);
  QVERIFY(!f.Checked(51) && !f.Enabled(51));
  QVERIFY(f.Checked(52) && !f.Enabled(52));
  QVERIFY(!f.Checked(61) && !f.Enabled(61));
  QVERIFY(f.Checked(62) && !f.Enabled(62));
  QVERIFY(f.Enabled(63) && f.Enabled(71));
  // Hex dump clears the line boxes; line find brings Data back.
  f.Button(22)->click();
  QVERIFY(!f.Checked(62) && !f.Enabled(63) && !f.Checked(63));
  f.Button(21)->click();
  QVERIFY(f.Checked(62) && !f.Checked(61));
}

void FindDialogTest::selectionDisablesWhatItDisables() {
  {
    DialogFixture f;
    QVERIFY(!f.Checked(44) && !f.Enabled(44));
    QVERIFY(f.Enabled(43) && f.Enabled(51) && f.Enabled(52));
  }
  DialogFixture f(Selecting());
  QVERIFY(f.Checked(44) && f.Enabled(44));
  for (const int id : {43, 51, 52}) QVERIFY2(!f.Enabled(id), qPrintable(QString::number(id)));
  f.Button(44)->click();
  QVERIFY(!f.Checked(44));
  for (const int id : {43, 51, 52}) QVERIFY2(f.Enabled(id), qPrintable(QString::number(id)));
  f.Button(44)->click();
  QVERIFY(!f.Enabled(43));
}

void FindDialogTest::historyEntryRestoresItsFlags() {
  FindDocument document;
  QVERIFY(document.ok);
  kv::FindParametersList& history = document.Finds().History();
  history.Add(u"push", kv::kFindModeLine | (2u << kv::kFindSlotShift) | kv::kFindMatchCase | kv::kFindComments |
                           kv::kFindUp | kv::kFindCodeSegments);
  history.Add(u"E8 ?? ??", kv::kFindModeHex | (1u << kv::kFindSlotShift) | kv::kFindDataSegments | kv::kFindAtCurrent);
  kv::FindDialogModel model(document.Doc(), {});
  FindDialog dialog(model);
  dialog.show();
  auto* box = dialog.PatternBox();
  QCOMPARE(box->count(), 2);
  auto button = [&](int id) { return qobject_cast<QAbstractButton*>(dialog.Control(id)); };
  // The hex entry: Hex dump, its editor showing the bytes, Find1.
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Down);
  QCOMPARE(box->currentIndex(), 0);
  QVERIFY(button(22)->isChecked() && button(81)->isChecked());
  QVERIFY(box->HexMode() && box->Editor()->isVisible());
  QCOMPARE(box->Text(), QString("E8????"));
  QVERIFY(button(52)->isChecked() && !button(51)->isChecked() && button(43)->isChecked() && button(42)->isChecked());
  QVERIFY(!button(63)->isEnabled() && !button(71)->isChecked());
  // The line entry: line find, its boxes, Up, Find2.
  QTest::keyClick(box, Qt::Key_Down);
  QCOMPARE(box->currentIndex(), 1);
  QVERIFY(button(21)->isChecked() && button(82)->isChecked() && button(41)->isChecked());
  QVERIFY(!box->HexMode());
  QCOMPARE(box->Text(), QString("push"));
  QVERIFY(button(71)->isChecked() && button(63)->isChecked() && !button(61)->isChecked() && !button(62)->isChecked());
  QVERIFY(button(51)->isChecked() && !button(52)->isChecked() && !button(43)->isChecked());
}

void FindDialogTest::okDefaultsAndAnEmptyPattern() {
  DialogFixture f;
  f.dialog.PatternBox()->SetText("");
  f.Button(1)->click();
  QVERIFY(f.dialog.isVisible());
  QCOMPARE(f.dialog.result(), int(QDialog::Rejected));
  // Everything off: OK turns the three string choices, both sections and the
  // three line kinds on.
  for (const int id : {31, 32, 33, 51, 52, 61, 62, 63}) {
    if (f.Checked(id)) f.Button(id)->click();
    QVERIFY(!f.Checked(id));
  }
  f.Button(82)->click();
  f.dialog.PatternBox()->SetText("ret");
  f.Button(1)->click();
  QVERIFY(!f.dialog.isVisible());
  QCOMPARE(f.dialog.result(), int(QDialog::Accepted));
  QCOMPARE(f.dialog.Flags(), kv::kFindModeLine | (2u << kv::kFindSlotShift) | kv::kFindStringChoices |
                                 kv::kFindCodeSegments | kv::kFindDataSegments | kv::kFindCodeLines |
                                 kv::kFindDataLines | kv::kFindComments);
  QCOMPARE(f.model.Controls().pattern, std::u16string(u"ret"));
}

void FindDialogTest::patternHelpInLineModeOnly() {
  DialogFixture f;
  const QString help =
      "? - any single character\n* - arbitrary number of any characters (0 or more)\n{ABC} - A, B, or C\n"
      "{A-C} - A, B, or C\n{!ABC} - any single character except A, B, and C\n(exp1|exp2) - exp1 or exp2\n"
      "! - anything but ...\n^ - begin/end of line";
  QVERIFY(f.Checked(21));
  QCOMPARE(f.dialog.PatternBox()->toolTip(), help);
  f.Button(22)->click();
  QVERIFY(f.dialog.PatternBox()->toolTip().isEmpty());
  f.Button(23)->click();
  QVERIFY(f.dialog.PatternBox()->toolTip().isEmpty());
  QVERIFY(!f.dialog.PatternBox()->HexMode());
}

void FindDialogTest::patternBoxSwitchesWithHexDump() {
  DialogFixture f;
  auto* box = f.dialog.PatternBox();
  box->SetText("e8 ?? mov");
  QVERIFY(!box->Editor()->isVisible());
  // Hex dump: the editor covers the edit and keeps the bytes that parse.
  f.Button(22)->click();
  QVERIFY(box->HexMode() && box->Editor()->isVisible());
  QCOMPARE(box->Editor()->geometry(), box->lineEdit()->geometry());
  QCOMPARE(box->Text(), QString("E8??"));
  QCOMPARE(box->Editor()->MaxLength(), 512);
  // Back to line find: the edit shows the editor's text.
  f.Button(21)->click();
  QVERIFY(!box->HexMode() && !box->Editor()->isVisible());
  QCOMPARE(box->Text(), QString("E8??"));
  QCOMPARE(box->lineEdit()->maxLength(), 512);
}

void FindDialogTest::findsStartedFromTheDialogFillBothSlots() {
  FindDocument document;
  QVERIFY(document.ok);
  FileDizaPane pane;
  pane.resize(900, 420);
  pane.AttachDocument(&document.Doc());
  pane.show();
  // Find1: a hex find typed into the byte editor ("he" of the string).
  WhenDialogOpens(pane, [](FindDialog& dialog) {
    qobject_cast<QAbstractButton*>(dialog.Control(22))->click();
    qobject_cast<QAbstractButton*>(dialog.Control(81))->click();
    HexEditline* editor = dialog.PatternBox()->Editor();
    QTest::keyClicks(editor, "6865");
    QTest::keyClick(editor, Qt::Key_Return);
  });
  QVERIFY(pane.Command(kv::kCmdFind));
  // Find2: a line find of the NOP lines.
  WhenDialogOpens(pane, [](FindDialog& dialog) {
    qobject_cast<QAbstractButton*>(dialog.Control(21))->click();
    qobject_cast<QAbstractButton*>(dialog.Control(82))->click();
    dialog.PatternBox()->SetText("nop");
    QTest::keyClick(dialog.PatternBox()->lineEdit(), Qt::Key_Return);
  });
  QVERIFY(pane.Command(kv::kCmdFind));
  document.Finds().Wait();
  const kv::FindResult& hex = document.Finds().Result(0);
  const kv::FindResult& line = document.Finds().Result(1);
  QCOMPARE(hex.Count(), 1);
  QCOMPARE(hex.Pattern(), std::u16string(u"6865"));
  QCOMPARE(kv::FindMode(hex.Flags()), kv::kFindModeHex);
  QCOMPARE(line.Count(), 0x800);
  QCOMPARE(kv::FindSlotNumber(line.Flags()), 2);
  const std::vector<std::string> log = document.Log();
  QVERIFY(std::find(log.begin(), log.end(), "Find1 for '6865' is starting ...") != log.end());
  QVERIFY(std::find(log.begin(), log.end(), "Find2 for 'nop' is starting ...") != log.end());
  // Both patterns are in the history, newest first, with their flags.
  QCOMPARE(document.Finds().History().At(0), std::u16string(u"nop"));
  QCOMPARE(kv::FindMode(document.Finds().History().FlagsAt(1)), kv::kFindModeHex);
  // Cancel in the dialog starts nothing.
  WhenDialogOpens(pane, [](FindDialog& dialog) { qobject_cast<QAbstractButton*>(dialog.Control(2))->click(); });
  QVERIFY(pane.Command(kv::kCmdFind));
  QCOMPARE(document.Finds().History().Count(), 2);
}

void FindDialogTest::slotCancelAndTheEndMessage() {
  FindDocument document;
  QVERIFY(document.ok);
  FileDizaPane pane;
  pane.AttachDocument(&document.Doc());
  auto deliver = [&pane](const kv::Message& message) { pane.OnMessage(message); };
  document.Window().Queue().SetListing(deliver);
  document.Window().Queue().AddDescendant(deliver);
  kv::FindResult& second = document.Finds().Result(1);
  // A find of Find2 runs (as its thread begins it) while the dialog opens.
  second.BeginFind(u"90", kCode, kCode + 0x800, kv::kFindModeHex | (2u << kv::kFindSlotShift));
  WhenDialogOpens(pane, [&](FindDialog& dialog) {
    auto* cancel1 = qobject_cast<QPushButton*>(dialog.Control(85));
    auto* cancel2 = qobject_cast<QPushButton*>(dialog.Control(86));
    auto* text2 = qobject_cast<QLabel*>(dialog.Control(84));
    QVERIFY(!cancel1->isEnabled() && cancel2->isEnabled());
    QCOMPARE(text2->text(), QString("running..."));
    cancel2->click();
    QVERIFY(second.Canceled());
    QVERIFY(!document.Finds().Result(0).Canceled());
    // The find sees its flag and ends; the end message refreshes the dialog.
    second.EndFind();
    document.Window().Queue().Pump();
    QVERIFY(!cancel2->isEnabled());
    QCOMPARE(text2->text(), QString("canceled, 0 found"));
    dialog.reject();
  });
  QVERIFY(pane.Command(kv::kCmdFind));
}

void FindDialogTest::pictures() {
  DialogFixture f(Selecting());
  // A finished find in Find1 shows its count beside the slot.
  QVERIFY(f.document.Finds().StartFind(u"90 90 90", kv::kFindModeHex | (1u << kv::kFindSlotShift) |
                                                        kv::kFindCodeSegments | kv::kFindDataSegments, {}));
  f.document.Finds().Wait();
  f.dialog.OnFindMessage({kv::kMsgFind, 0, kv::PointerParam(&f.document.Finds().Result(0))});
  QCOMPARE(qobject_cast<QLabel*>(f.dialog.Control(83))->text(), QString("2046 found"));
  f.dialog.PatternBox()->SetText("mov e?x");
  f.dialog.resize(f.dialog.sizeHint());
  QTest::qWait(20);
  const QString line = SavePicture(f.dialog, "find_dialog_line.png");
  QVERIFY(!line.isEmpty());
  f.Button(22)->click();
  f.dialog.PatternBox()->Editor()->SetText("E8 ?? ?? ?? ?? 90");
  f.dialog.PatternBox()->Editor()->setFocus();
  QTest::qWait(20);
  const QString hex = SavePicture(f.dialog, "find_dialog_hex.png");
  QVERIFY(!hex.isEmpty());
  qInfo("pictures: %s %s", qPrintable(line), qPrintable(hex));
}

QTEST_MAIN(FindDialogTest)
#include "find_dialog_test.moc"
