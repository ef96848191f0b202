// The open-file dialog as the user meets it: the refresh after typing, the
// parser list of an existing and of a missing file, the code-size and
// references rules, the base-address field, the 64-bit proposal for an ELF64
// file, OK and Cancel against the open record, and the browse filter.
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "app_test_support.h"
#include "document/parse_record.h"
#include "session/session.h"
#include "ui/base_address_edit.h"
#include "ui/file_filter.h"
#include "ui/open_file_dialog.h"

using kv::ui::DOpenfile;

// All slots share one session, so its open record and recent files carry over from slot to slot.
// That is why some slots reset the record first.
class OpenDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // A session is built over the test paths and must report no error. A data file is made for the
  // slots that need an existing file.
  void initTestCase();
  void typingRefreshesOnce500msAfterTheLastKey();
  void missingFileShowsFileNotFoundAndKeepsOkDisabled();
  void dataUnchecksAndDisablesRefersOtherSizesEnableIt();
  void bigEndianIsTheUsersChoiceWhenTheParserLeavesIt();
  void baseAddressFieldTakesHexAndBacktickOnly();
  void elf64FileProposes64Bit();
  void okHandsTheRecordToTheOpenRecordCancelKeepsIt();
  void browseFilterInQtsForm();
  void structureErrorsShowTheirReportAndKeepTheDialogOpen();

 private:
  // A dialog over the session's open record with name in the file field.
  std::unique_ptr<DOpenfile> Show(const QString& name);
  // Fails the test, naming the title, if the main parser box has no such item. Otherwise the item
  // is made current.
  void SelectParser(DOpenfile& dialog, const QString& title);

  std::unique_ptr<kv::Session> session_;
  QTemporaryDir dir_;
  QString data_;
};

void OpenDialogTest::initTestCase() {
  const kv::app::AppPaths paths = kv::test::TestPaths();
  std::string error;
  session_ = std::make_unique<kv::Session>(paths.optionsPath, paths.parserDir, &error);
  QVERIFY(error.empty());
  data_ = kv::test::MakeDataFile(dir_, "data.bin", 2048);
}

std::unique_ptr<DOpenfile> OpenDialogTest::Show(const QString& name) {
  // The name is written into the open record before the dialog is built, since the dialog is
  // constructed over that record.
  session_->Open().fileName = kv::StringW::FromUtf8(name.toStdString());
  auto dialog = std::make_unique<DOpenfile>(session_->Parsers(), session_->Open());
  dialog->show();
  return dialog;
}

void OpenDialogTest::SelectParser(DOpenfile& dialog, const QString& title) {
  const int index = dialog.MainParserBox()->findText(title);
  QVERIFY2(index >= 0, qPrintable(title));
  dialog.MainParserBox()->setCurrentIndex(index);
}

// An empty name gives "(File not found)" at once, before any typing.
void OpenDialogTest::typingRefreshesOnce500msAfterTheLastKey() {
  auto dialog = Show(QString());
  QCOMPARE(dialog->MainParserBox()->currentText(), QString("(File not found)"));
  QSignalSpy refreshed(dialog.get(), &DOpenfile::refreshed);
  QElapsedTimer sinceLastKey;
  qint64 refreshedAfter = -1;
  // At the moment of each refresh, the time since the last key is stored, which is the delay
  // checked after typing.
  connect(dialog.get(), &DOpenfile::refreshed, this, [&] { refreshedAfter = sinceLastKey.elapsed(); });

  QLineEdit* field = dialog->FileBox()->lineEdit();
  field->setFocus();
  for (const QChar c : data_) {
    // A machine that stalls this process for most of the delay between two
    // keys cannot show whether the dialog waited for the last one.
    if (sinceLastKey.isValid() && sinceLastKey.elapsed() > 400) QSKIP("the machine stalled between two keys");
    QTest::keyClick(field, c.toLatin1());
    sinceLastKey.start();
    QTest::qWait(20);
    // With 20 ms between keys, no refresh happens and OK stays disabled while the name is being
    // typed.
    QCOMPARE(refreshed.count(), 0);
    QVERIFY(!dialog->OkButton()->isEnabled());
  }
  QCOMPARE(field->text(), data_);
  QTRY_COMPARE_WITH_TIMEOUT(refreshed.count(), 1, 2000);
  // The refresh is accepted from 495 ms after the last key, which allows 5 ms of timer slack under
  // 500 ms. The upper bound of 5000 ms only catches a refresh far too late.
  QVERIFY2(refreshedAfter >= 495 && refreshedAfter < 5000, qPrintable(QString::number(refreshedAfter)));
  // The wait of 700 ms shows that the single refresh does not repeat.
  QTest::qWait(700);
  QCOMPARE(refreshed.count(), 1);
  QVERIFY(dialog->MainParserBox()->isEnabled());
  // The internal parser is the last item in the list for an existing file.
  QCOMPARE(dialog->MainParserBox()->itemText(dialog->MainParserBox()->count() - 1), QString("Binary(internal)"));
  QVERIFY(dialog->OkButton()->isEnabled());

  // Choosing a name from the list refreshes at once.
  dialog->FileBox()->addItem(data_);
  // The typed "x" starts a pending refresh and disables OK.
  QTest::keyClicks(field, "x");
  QVERIFY(!dialog->OkButton()->isEnabled());
  QCOMPARE(refreshed.count(), 1);
  dialog->FileBox()->setCurrentIndex(dialog->FileBox()->count() - 1);
  // activated is emitted by hand because setCurrentIndex does not emit it. Choosing from the list
  // refreshes at once, so the count is 2 with no wait.
  emit dialog->FileBox()->activated(dialog->FileBox()->count() - 1);
  QCOMPARE(refreshed.count(), 2);
  QVERIFY(dialog->OkButton()->isEnabled());
  // The refresh that the typed "x" started does not fire afterwards: the count stays at 2.
  QTest::qWait(700);
  QCOMPARE(refreshed.count(), 2);
}

void OpenDialogTest::missingFileShowsFileNotFoundAndKeepsOkDisabled() {
  // Both a missing file and a directory count as not found.
  for (const QString& name : {dir_.filePath("missing.bin"), dir_.path()}) {
    auto dialog = Show(name);
    QCOMPARE(dialog->MainParserBox()->count(), 1);
    QCOMPARE(dialog->MainParserBox()->currentText(), QString("(File not found)"));
    QVERIFY(!dialog->MainParserBox()->isEnabled());
    QVERIFY(!dialog->OkButton()->isEnabled());
    QVERIFY(!dialog->SecondParserBox()->isEnabled());
    // Clicking the disabled OK leaves the dialog open.
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    QVERIFY(dialog->isVisible());
  }
}

void OpenDialogTest::dataUnchecksAndDisablesRefersOtherSizesEnableIt() {
  auto dialog = Show(data_);
  SelectParser(*dialog, "Binary(internal)");
  // The internal parser proposes data: no reference scan.
  QVERIFY(dialog->CodeRadio(0)->isChecked());
  QVERIFY(!dialog->RefersBox()->isEnabled());
  QVERIFY(!dialog->RefersBox()->isChecked());
  for (std::uint16_t size : {16, 32, 64}) QVERIFY(dialog->CodeRadio(size)->isEnabled());

  // Choosing 32-bit code enables the references box but leaves it unchecked. The model's refers
  // flag follows the box.
  QTest::mouseClick(dialog->CodeRadio(32), Qt::LeftButton);
  QVERIFY(dialog->CodeRadio(32)->isChecked());
  QVERIFY(dialog->RefersBox()->isEnabled());
  QVERIFY(!dialog->RefersBox()->isChecked());
  QTest::mouseClick(dialog->RefersBox(), Qt::LeftButton);
  QVERIFY(dialog->RefersBox()->isChecked());
  QVERIFY(dialog->Model().Controls().refers);

  // Going back to data unchecks and disables the box and clears the model's flag. Returning to 32
  // then enables the box without restoring the earlier check.
  QTest::mouseClick(dialog->CodeRadio(0), Qt::LeftButton);
  QVERIFY(!dialog->RefersBox()->isChecked());
  QVERIFY(!dialog->RefersBox()->isEnabled());
  QVERIFY(!dialog->Model().Controls().refers);

  QTest::mouseClick(dialog->CodeRadio(32), Qt::LeftButton);
  QVERIFY(dialog->RefersBox()->isEnabled());
  QVERIFY(!dialog->RefersBox()->isChecked());
}

void OpenDialogTest::bigEndianIsTheUsersChoiceWhenTheParserLeavesIt() {
  auto dialog = Show(data_);
  SelectParser(*dialog, "Binary(internal)");
  // The internal parser leaves byte order open, so the box is enabled and starts unchecked. A
  // click sets the model's bigEndian flag.
  QVERIFY(dialog->BigEndianBox()->isEnabled());
  QVERIFY(!dialog->BigEndianBox()->isChecked());
  QTest::mouseClick(dialog->BigEndianBox(), Qt::LeftButton);
  QVERIFY(dialog->Model().Controls().bigEndian);
}

void OpenDialogTest::baseAddressFieldTakesHexAndBacktickOnly() {
  auto dialog = Show(data_);
  SelectParser(*dialog, "Binary(internal)");
  kv::ui::BaseAddressEdit* base = dialog->BaseEdit();
  QVERIFY(base->isEnabled());
  QCOMPARE(base->maxLength(), 17);
  base->setFocus();
  base->selectAll();
  // Backticks are separators that are left out of the value: "1`0000`0000" is hex 100000000, that
  // is 0x100000000.
  QTest::keyClicks(base, "1`0000`0000");
  QCOMPARE(base->text(), QString("1`0000`0000"));
  QCOMPARE(dialog->Model().Record()->BaseAddress(), 0x100000000);
  QVERIFY(dialog->OkButton()->isEnabled());

  // Letters outside hex, punctuation, space and minus are refused keystroke by keystroke, so the
  // text is unchanged.
  QTest::keyClicks(base, "gxz!G -");
  QCOMPARE(base->text(), QString("1`0000`0000"));
  QTest::keyClick(base, Qt::Key_Backspace);
  QCOMPARE(base->text(), QString("1`0000`000"));
  // Hex letters are accepted in both cases and kept as typed.
  QTest::keyClicks(base, "aF");
  QCOMPARE(base->text(), QString("1`0000`000aF"));

  // Enter does not confirm the dialog while the field has the focus.
  QTest::keyClick(base, Qt::Key_Return);
  QVERIFY(dialog->isVisible());
  // A result of 0 means the dialog was not accepted by the Return key.
  QCOMPARE(dialog->result(), 0);

  // At most 17 characters; a pasted text with a foreign character or a
  // negative number keeps OK disabled.
  base->setText("123456789abcdef0123");
  QCOMPARE(base->text().size(), 17);
  base->setText("12g4");
  QVERIFY(!dialog->OkButton()->isEnabled());
  base->setText("FFFFFFFFFFFFFFFF");
  QVERIFY(!dialog->OkButton()->isEnabled());
  base->setText("400000");
  QVERIFY(dialog->OkButton()->isEnabled());
}

void OpenDialogTest::elf64FileProposes64Bit() {
  const QString elf64 = "/bin/ls";
  QFile file(elf64);
  // The first five bytes must be the ELF magic followed by class byte 2, which marks a 64-bit ELF
  // file. Otherwise the slot is skipped.
  if (!file.open(QIODevice::ReadOnly) || file.read(5) != QByteArray("\x7f" "ELF\x02", 5)) {
    QSKIP("no ELF64 /bin/ls on this machine");
  }
  // The internal parser chosen last knows the file too and stays chosen.
  auto dialog = Show(elf64);
  QCOMPARE(dialog->MainParserBox()->itemText(0), QString("ELF"));
  QCOMPARE(dialog->MainParserBox()->currentText(), QString("Binary(internal)"));
  QVERIFY(dialog->CodeRadio(0)->isChecked());
  SelectParser(*dialog, "ELF");
  // Switching to the ELF parser proposes 64-bit code and enables references.
  QVERIFY(dialog->CodeRadio(64)->isChecked());
  QVERIFY(dialog->CodeRadio(64)->isEnabled());
  QVERIFY(dialog->RefersBox()->isEnabled());
  QVERIFY(dialog->OkButton()->isEnabled());
}

void OpenDialogTest::okHandsTheRecordToTheOpenRecordCancelKeepsIt() {
  // The record is cleared first because earlier slots may have left one in the shared session.
  session_->Open().record.reset();
  {
    auto dialog = Show(data_);
    SelectParser(*dialog, "Binary(internal)");
    QTest::mouseClick(dialog->CodeRadio(16), Qt::LeftButton);
    QTest::mouseClick(dialog->AsciiBox(), Qt::LeftButton);
    dialog->BaseEdit()->setText("1000");
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    // The dialog is destroyed at the end of this block. The record it handed over stays with the
    // session's open record.
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
  }
  kv::OpenRecord& open = session_->Open();
  QVERIFY(open.record != nullptr);
  QCOMPARE(open.record->CodeSize(), 16);
  QCOMPARE(open.record->BaseAddress(), 0x1000);
  QCOMPARE(QString::fromStdU16String(open.fileName), data_);
  // The confirmed name is first in the recent files.
  QCOMPARE(QString::fromStdU16String(open.recentFiles.At(0)), data_);
  // The raw pointer is kept to show that Cancel later leaves the same record in place.
  kv::ParseRecord* kept = open.record.get();

  // The next dialog offers the recent file and preselects the parser chosen
  // last; Cancel leaves the confirmed record alone.
  auto dialog = Show(data_);
  QVERIFY(dialog->FileBox()->findText(data_) >= 0);
  QCOMPARE(dialog->MainParserBox()->currentText(), QString("Binary(internal)"));
  QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
  QCOMPARE(dialog->result(), int(QDialog::Rejected));
  QCOMPARE(open.record.get(), kept);
}

void OpenDialogTest::browseFilterInQtsForm() {
  // Each "name(pattern)|pattern" pair becomes "name (pattern)", pairs are joined with ";;", and
  // the trailing "||" ends the list. An empty input gives an empty filter.
  QCOMPARE(kv::ui::QtFileFilter(QString::fromStdU16String(kv::ui::kOpenFileFilter)),
           QString("All (*);;Executable (*.exe *.dll)"));
  QCOMPARE(kv::ui::QtFileFilter("Text(*.txt)|*.txt||"), QString("Text (*.txt)"));
  QCOMPARE(kv::ui::QtFileFilter(""), QString());
}

// A parser whose definitions file has an error: OK shows the report in the
// text window and the dialog stays open; a double click copies the report.
void OpenDialogTest::structureErrorsShowTheirReportAndKeepTheDialogOpen() {
  // A separate parser directory holds only the copied MZ script and a definitions file with an
  // undefined type. A session is built over it with an empty options path.
  QTemporaryDir parsers;
  const QString shipped = QString::fromStdString(*kv::test::TestPaths().parserDir);
  QVERIFY(QFile::copy(shipped + "/mz.lua", parsers.filePath("mz.lua")));
  QFile sture(parsers.filePath("mz.sture"));
  QVERIFY(sture.open(QIODevice::WriteOnly));
  sture.write("typedef struct {\n  WORD e_magic;\n  NOSUCHTYPE e_cblp;\n} IMAGE_DOS_HEADER;\n");
  sture.close();
  std::string error;
  kv::Session session(std::string(), parsers.path().toStdString(), &error);
  // The 512 zero bytes starting with "MZ" are meant for the MZ parser.
  QByteArray mz(512, '\0');
  mz[0] = 'M';
  mz[1] = 'Z';
  QFile file(dir_.filePath("sture.exe"));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(mz);
  file.close();
  session.Open().fileName = kv::StringW::FromUtf8(file.fileName().toStdString());
  DOpenfile dialog(session.Parsers(), session.Open());
  dialog.show();
  SelectParser(dialog, "MZ");
  QVERIFY(kv::test::WaitForOk(dialog));
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  // OK with the faulty definitions keeps the dialog open, leaves its result at 0 and hands no
  // record to the open record.
  QVERIFY(dialog.isVisible());
  QCOMPARE(dialog.result(), 0);
  QVERIFY(session.Open().record == nullptr);
  QVERIFY(dialog.StructureReport() != nullptr);
  QCOMPARE(dialog.StructureReport()->windowTitle(), QString(".sture file error(s)"));
  const QString report = dialog.StructureReport()->Edit()->toPlainText();
  QVERIFY2(report.contains("NOSUCHTYPE"), qPrintable(report));
  // A double click in the report's text copies the whole report to the clipboard.
  QTest::mouseDClick(dialog.StructureReport()->Edit()->viewport(), Qt::LeftButton);
  QCOMPARE(QGuiApplication::clipboard()->text(), report);
  QTest::mouseClick(dialog.StructureReport()->Button(), Qt::LeftButton);
  // QTRY polls, so the report may go away through the event loop after its button is clicked
  // rather than at once.
  QTRY_VERIFY(dialog.StructureReport() == nullptr);
}

QTEST_MAIN(OpenDialogTest)
#include "open_dialog_test.moc"
