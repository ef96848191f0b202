// The file window's status bar headless: the field widths for the document's
// address width and file size, the highlight ending after its seconds, the
// selection text of a huge selection, the lamps of a find, a scan and a
// parse as painted, the lamp tips, clicks on fields and the code-page menu of
// a file window.
#include <QApplication>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <thread>

#include "app_test_support.h"
#include "app_test_support.h"
#include "config/color_theme.h"
#include "document/file_document.h"
#include "session/activities.h"
#include "session/session.h"
#include "ui/file_pane.h"
#include "ui/file_tabber.h"
// Before the listing's headers: both name a FixedFont in this namespace.
#include "ui/theme_paint.h"
#include "ui/listing/file_diza_pane.h"
#include "ui/v_app.h"
#include "document/file_document.h"
#include "session/activities.h"
#include "session/session.h"
#include "ui/file_pane.h"
#include "ui/file_tabber.h"
// Before the listing's headers: both name a FixedFont in this namespace.
#include "ui/theme_paint.h"
#include "ui/listing/file_diza_pane.h"
#include "ui/v_app.h"
#include "config/options.h"
#include "document/messages.h"
#include "session/status_bar_state.h"
#include "session/tab_lamps.h"
#include "support/idle_document.h"
#include "ui/file_status_bar.h"
#include "ui/lamp_image.h"
#include "ui/qt_text.h"

using kv::ui::FileStatusBar;

namespace {

class BarDocument final : public kv::test_support::IdleDocument {
 public:
  BarDocument()
      : IdleDocument(QDir::tempPath().toStdString() + "/korvane-status-XXXXXX", std::vector<std::uint8_t>(123456, 0x90)) {
    Open(kv::test_support::IdleServices(), 32);
    ok = Started() && Code(0x401000, 0, 123456);
  }
  bool ok = false;
};

int FieldLeft(const FileStatusBar& bar, int field) {
  int left = 0;
  for (int i = 0; i < field; ++i) left += std::max(0, bar.Field(i).width);
  return left;
}

struct Fixture {
  BarDocument document;
  FileStatusBar bar;
  Fixture() {
    bar.resize(900, bar.sizeHint().height());
    bar.AttachDocument(&document.Doc());
    bar.show();
  }
  // The colour painted at the centre of lamp index.
  QColor LampPixel(int lamp) {
    const QImage image = bar.grab().toImage();
    const int x = bar.Field(kv::kStatusLampField).left + 3 + lamp * (kv::ui::kLampSize + 1) + kv::ui::kLampSize / 2;
    return image.pixelColor(x, bar.height() / 2);
  }
  bool LampLit(int lamp) { return LampPixel(lamp) != bar.Field(kv::kStatusLampField).background; }
};

}  // namespace

class StatusBarTest : public QObject {
  Q_OBJECT

 private slots:
  void FieldsSizeForTheDocument() {
    Fixture f;
    QVERIFY(f.document.ok);
    QCOMPARE(f.bar.FieldText(kv::kStatusDataOrderField), QString("LE"));
    QCOMPARE(f.bar.FieldText(kv::kStatusCodepageField), QString("ANSI"));
    const QFontMetrics metrics = f.bar.fontMetrics();
    const int a = f.document.Doc().AddressWidth() > 0 ? f.document.Doc().AddressWidth() : 8;
    QCOMPARE(f.bar.Field(kv::kStatusAddressField).width, metrics.horizontalAdvance(QString(a, 'D')) + 6);
    QCOMPARE(f.bar.Field(kv::kStatusSelectionField).width,
             metrics.horizontalAdvance(QString(a, 'D') + "/" + QString(6, '8')) + 6);
    QCOMPARE(f.bar.Field(kv::kStatusLampField).width, 57);
    int sum = 0;
    for (int i = 0; i < f.bar.FieldCount(); ++i) sum += f.bar.Field(i).width;
    QCOMPARE(sum, 900);
    QCOMPARE(f.bar.height(), f.bar.fontMetrics().height() + 6);
    f.bar.AttachDocument(nullptr);
    QVERIFY(f.bar.FieldText(kv::kStatusDataOrderField).isEmpty());
  }

  void HighlightEndsAfterItsSeconds() {
    Fixture f;
    const QColor normal = f.bar.Field(kv::kStatusMessageField).background;
    f.bar.SetMessage("Refers scan is finished in 1 ms");
    f.bar.Highlight(1);
    QVERIFY(f.bar.IsHighlighted(kv::kStatusMessageField));
    QCOMPARE(f.bar.Field(kv::kStatusMessageField).background, kv::ui::ThemeColor(42));
    // Right of the message's text, inside its field.
    const QPoint blank(FieldLeft(f.bar, kv::kStatusLampField) - 8, f.bar.height() / 2);
    QCOMPARE(f.bar.grab().toImage().pixelColor(blank), kv::ui::ThemeColor(42));
    QTest::qWait(500);
    QCOMPARE(f.bar.FieldText(kv::kStatusMessageField), QString("Refers scan is finished in 1 ms"));
    QTRY_VERIFY_WITH_TIMEOUT(f.bar.FieldText(kv::kStatusMessageField).isEmpty(), 3000);
    QCOMPARE(f.bar.Field(kv::kStatusMessageField).background, normal);
    QVERIFY(!f.bar.IsHighlighted(kv::kStatusMessageField));
    QCOMPARE(f.bar.grab().toImage().pixelColor(blank), normal);

    // "None": the message stays, unhighlighted, until the next one.
    f.document.Doc().GetOptions().UI.StatusbarHighlightTimer.SetIndex(0);
    f.bar.SetMessage("kept");
    f.bar.Highlight(kv::StatusHighlightSeconds(f.document.Doc().GetOptions()));
    QVERIFY(!f.bar.IsHighlighted(kv::kStatusMessageField));
    QTest::qWait(1200);
    QCOMPARE(f.bar.FieldText(kv::kStatusMessageField), QString("kept"));
    // A new message stops a running highlight.
    f.bar.Highlight(1);
    f.bar.SetMessage("next");
    QVERIFY(!f.bar.IsHighlighted(kv::kStatusMessageField));
    QCOMPARE(f.bar.Field(kv::kStatusMessageField).background, normal);
  }

  void SelectionText() {
    Fixture f;
    f.bar.ShowSelection(std::make_pair(QString("00401000"), std::int64_t{150000000}));
    QCOMPARE(f.bar.FieldText(kv::kStatusSelectionField), QString("00401000/150M"));
    f.bar.ShowSelection(std::make_pair(QString("00401000"), std::int64_t{99999999}));
    QCOMPARE(f.bar.FieldText(kv::kStatusSelectionField), QString("00401000/99999999"));
    f.bar.ShowSelection(std::nullopt);
    QVERIFY(f.bar.FieldText(kv::kStatusSelectionField).isEmpty());
  }

  void LampsOfFindScanAndParse() {
    Fixture f;
    for (int lamp = 0; lamp < 4; ++lamp) QVERIFY2(!f.LampLit(lamp), "dark at first");
    f.bar.OnMessage({kv::kMsgFind, 1, 0}, 2);
    f.bar.OnMessage({kv::kMsgReferScan, 1, 0}, 0);
    const auto hue = [](const QColor& c) { return c.hsvHue(); };
    QVERIFY(f.LampLit(0));
    QVERIFY(!f.LampLit(1));
    QVERIFY(!f.LampLit(2));
    QVERIFY(f.LampLit(3));
    const int scanHue = hue(f.LampPixel(0));
    const int findHue = hue(f.LampPixel(3));
    QVERIFY2(scanHue != findHue, "scan and find colours differ");
    f.bar.OnMessage({kv::kMsgParseRun, 1, 0}, 0);
    const int parseHue = hue(f.LampPixel(0));
    for (int lamp = 0; lamp < 4; ++lamp) {
      QVERIFY(f.LampLit(lamp));
      QCOMPARE(hue(f.LampPixel(lamp)), parseHue);
    }
    QVERIFY(parseHue != scanHue);
    f.bar.OnMessage({kv::kMsgParseRun, 0, 0}, 0);
    QVERIFY(f.LampLit(0));
    QVERIFY(!f.LampLit(1));
    QVERIFY(f.LampLit(3));
    QCOMPARE(hue(f.LampPixel(3)), findHue);
    // Detaching empties the bar and puts out the lamps of the work it ended.
    f.bar.SetMessage("gone");
    f.bar.ClearFields();
    QVERIFY(f.bar.FieldText(kv::kStatusMessageField).isEmpty());
    QVERIFY(!f.LampLit(0));
    QVERIFY(!f.LampLit(3));
  }

  void LampTipsAndClicks() {
    Fixture f;
    QCOMPARE(f.bar.TipAt(kv::kStatusLampField, 3 + 2 * 13 + 5), QString("Find1"));
    QCOMPARE(f.bar.TipAt(kv::kStatusLampField, 1), QString());
    QCOMPARE(f.bar.TipAt(kv::kStatusAddressField, 5), QString());

    QSignalSpy clicks(&f.bar, &FileStatusBar::fieldClicked);
    int seenDuringSignal = -2;
    QObject::connect(&f.bar, &FileStatusBar::fieldClicked, &f.bar,
                     [&](int, kv::ui::StatusClick) { seenDuringSignal = f.bar.ClickedField(); });
    const int codepageX = FieldLeft(f.bar, kv::kStatusCodepageField) + 4;
    QTest::mouseClick(&f.bar, Qt::LeftButton, {}, QPoint(codepageX, 5));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks[0][0].toInt(), kv::kStatusCodepageField);
    QCOMPARE(clicks[0][1].value<kv::ui::StatusClick>(), kv::ui::StatusClick::kLeft);
    QCOMPARE(seenDuringSignal, kv::kStatusCodepageField);
    QCOMPARE(f.bar.ClickedField(), -1);
    QTest::mouseClick(&f.bar, Qt::RightButton, {}, QPoint(2, 5));
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(clicks[1][0].toInt(), kv::kStatusMessageField);
    QCOMPARE(clicks[1][1].value<kv::ui::StatusClick>(), kv::ui::StatusClick::kRight);
    // Right of the last field there is no field and a click sends nothing.
    int total = 0;
    for (int i = 0; i < f.bar.FieldCount(); ++i) total += f.bar.Field(i).width;
    QCOMPARE(f.bar.FieldAt(total), -1);
    QCOMPARE(f.bar.FieldAt(total - 1), kv::kStatusAddressField);
    QCOMPARE(clicks.count(), 2);
  }

  // A real file in the program's window: a worker's status line, the
  // cursor address after a key, and the code-page menu dismissed and chosen.
  void FileWindowBarAndCodepageMenu() {
    kv::app::CApp app;
    QVERIFY(app.InitInstance({}, kv::test::TestPaths()));
    kv::ui::VApp* window = app.MainWindow();
    QSignalSpy started(window, &kv::ui::VApp::startFinished);
    QVERIFY(started.wait(5000));
    window->resize(1920, 1080);
    // The longest highlight (the last item), so that a slow run still sees the
    // scans' line highlighted; its end is timed by the bar test above.
    kv::PList& timer = app.GetSession()->Options().UI.StatusbarHighlightTimer;
    timer.SetIndex(timer.ItemCount() - 1);
    const QString file = QFile::exists("/bin/ls") ? "/bin/ls" : kv::test::MakeDataFile(QTemporaryDir(), "x", 16);
    kv::test::DialogAnswerer answerer(window, kv::test::DialogAnswerer::Accept);
    QVERIFY(window->OpenFile(file, true));
    kv::ui::FilePane* pane = window->Tabber()->ActiveWindow();
    QVERIFY(pane != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(pane->Document()->IsReady(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!kv::ActivitiesOf(*pane->Document()).Any(), 20000);
    FileStatusBar* bar = pane->StatusBar();
    // A worker shows the log's last line (a restored file runs no scans, so
    // the test asks for it itself); the highlight's timer runs on the bar's
    // thread.
    const QString last = kv::ui::ToQString(pane->Document()->GetLog().Lines().back().text);
    QVERIFY(!last.isEmpty());
    std::thread worker([&] { pane->Document()->GetLog().ShowLastLine(); });
    worker.join();
    QTRY_COMPARE(bar->FieldText(kv::kStatusMessageField), last);
    QVERIFY(bar->IsHighlighted(kv::kStatusMessageField));
    QCOMPARE(bar->FieldText(kv::kStatusDataOrderField), QString("LE"));
    for (int lamp = 0; lamp < 4; ++lamp) QTRY_VERIFY2(!bar->Lamps().LampSlots()[lamp], qPrintable(QString("lamp %1").arg(lamp)));
    QTest::keyClick(pane->Listing(), Qt::Key_Down);
    QTRY_VERIFY(!bar->FieldText(kv::kStatusAddressField).isEmpty());
    QVERIFY(bar->FieldText(kv::kStatusSelectionField).isEmpty());
    // The cursor field follows the move once the listing's states are made.
    const auto cursorText = [&] {
      return QString::fromStdU16String(std::u16string(pane->Document()->TextOf(pane->Listing()->CursorAddress()).View()));
    };
    QTRY_COMPARE(bar->FieldText(kv::kStatusAddressField), cursorText());
    const QString before = bar->FieldText(kv::kStatusAddressField);
    QKeyEvent shiftDown(QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
    QCoreApplication::sendEvent(pane->Listing(), &shiftDown);
    QTRY_VERIFY(QRegularExpression("^[0-9A-F]+/[1-9][0-9]*$").match(bar->FieldText(kv::kStatusSelectionField)).hasMatch());
    // The selection runs from the line the cursor left: its lower end.
    QVERIFY2(bar->FieldText(kv::kStatusSelectionField).startsWith(before + "/"),
             qPrintable(bar->FieldText(kv::kStatusSelectionField) + " " + before));
    QTest::qWait(100);
    QVERIFY(window->grab().save(QString(KORVANE_PICTURE_DIR) + "/file_window.png"));

    kv::PList& codepage = pane->Document()->GetOptions().File.StringCodepage;
    const QPoint field3(FieldLeft(*bar, kv::kStatusCodepageField) + 5, bar->height() / 2);
    QTimer::singleShot(200, [] {
      if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
    });
    QTest::mouseClick(bar, Qt::LeftButton, {}, field3);
    QCOMPARE(codepage.Index(), 0);
    QCOMPARE(bar->FieldText(kv::kStatusCodepageField), QString("ANSI"));
    QStringList items;
    bool checkedFirst = false;
    QTimer::singleShot(200, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr) return;
      for (QAction* action : menu->actions()) items << action->text();
      checkedFirst = !menu->actions().isEmpty() && menu->actions()[0]->isChecked();
      for (QAction* action : menu->actions()) {
        if (action->text() == "UTF8") menu->setActiveAction(action);
      }
      QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(bar, Qt::LeftButton, {}, field3);
    QCOMPARE(items, QStringList({"ANSI", "OEM", "UTF8"}));
    QVERIFY(checkedFirst);
    QCOMPARE(codepage.Index(), 2);
    QCOMPARE(bar->FieldText(kv::kStatusCodepageField), QString("UTF8"));
  }
};

QTEST_MAIN(StatusBarTest)
#include "status_bar_test.moc"
