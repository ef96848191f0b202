// The log panes headless: the document's log mirrored with its capacity
// (the oldest lines go in both), error lines in the accent colour, a line
// starting with the style character 1 drawn in the accent colour without it,
// the copy of selected lines joined with "\r\n" (and of a part of one line),
// Log clear, a line completed by its continuation, and the last line kept in
// view only while it was in view; the "ShowAs" pane following the listing's
// data line, Enter on the byte-order row and on a form row; the on-line
// comment pane's rows level with the listing's and moving with it.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include "config/command_ids.h"
#include "config/options.h"
#include "document/document_log.h"
#include "document/messages.h"
#include "listing/diza.h"
#include "platform/lock.h"
#include "support/idle_document.h"
#include "ui/listing/zone_paint.h"
#include "ui/listing/file_diza_pane.h"
#include "ui/log/file_log_pane.h"
#include "ui/log/file_oncomment_pane.h"
#include "ui/log/showas_pane.h"

using kv::ui::BLogPane;
using kv::ui::FileLogPane;

namespace {

class LogDocument final : public kv::test_support::IdleDocument {
 public:
  LogDocument() : IdleDocument(QDir::tempPath().toStdString() + "/korvane-log-XXXXXX", std::vector<std::uint8_t>(64, 0)) {
    Open(kv::test_support::IdleServices(), 32);
    ok = Started();
    ForgetLog();
  }
  bool ok = false;
};

constexpr std::uint32_t kAccent = 0x0000FF;  // red, as 0x00BBGGRR
constexpr std::uint32_t kPlain = 0x008000;    // green

struct Fixture {
  LogDocument document;
  FileLogPane pane;
  Fixture() {
    kv::Options& options = document.Doc().GetOptions();
    options.UIColors.LogAccentTxt.Set(kAccent);
    options.UIColors.LogTxt.Set(kPlain);
    pane.resize(700, 260);
    pane.show();
  }
  // The lines the document logged when it started come first.
  void Attach() {
    pane.AttachDocument(&document.Doc());
    base = pane.Roll().LineCount();
  }
  int base = 0;
  QString Stored(int i) const { return QString::fromStdU16String(std::u16string(pane.Roll().Line(i))); }
  QRect RowBand(int row) const {
    return QRect(0, pane.RowsRect().top() + row * pane.RowHeight(), pane.RowsRect().width(), pane.RowHeight());
  }
  QPoint RowPoint(int row, int x) const { return QPoint(x, pane.RowsRect().top() + row * pane.RowHeight() + pane.RowHeight() / 2); }
};

// Pixels of text drawn in a colour of the hue of color (antialiased text has
// few pixels of the exact colour).
int CountHue(const QImage& image, const QRect& area, QColor color) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      count += pixel.saturation() > 80 && std::abs(pixel.hue() - color.hue()) < 20 ? 1 : 0;
    }
  }
  return count;
}

}  // namespace

class LogPaneTest : public QObject {
  Q_OBJECT

 private slots:
  void mirrorsTheDocumentLogWithItsCapacity();
  void errorAndAccentLinesUseTheAccentColour();
  void copiesSelectedLinesWithCrLf();
  void clearEmptiesThePaneAndLaterLinesStillCome();
  void aContinuationCompletesTheLastLine();
  void theLastLineStaysInViewOnlyWhenItWas();
  void showAsFollowsTheDataLineAndEnterActs();
  void onlineCommentsScrollWithTheListing();
};

void LogPaneTest::mirrorsTheDocumentLogWithItsCapacity() {
  Fixture f;
  QVERIFY(f.document.ok);
  // The smallest log: 1024 characters.
  f.document.Doc().GetOptions().General.LogSizeShift.Set(0);
  f.document.Doc().GetLog().SetCapacity(kv::DocumentLog::CapacityForShift(0));
  f.Attach();
  QCOMPARE(f.pane.Roll().Capacity(), 1024);
  for (int i = 0; i < 60; ++i) {
    f.document.Doc().Log(u"line %d of the log, some text", i);
    if (i % 7 == 0) f.pane.LogChanged();  // bursts of several lines
  }
  f.pane.LogChanged();
  const kv::DocumentLog& log = f.document.Doc().GetLog();
  QVERIFY(log.DroppedLineCount() > 0);
  QCOMPARE(f.pane.Roll().LineCount(), log.LineCount());
  QCOMPARE(f.pane.Roll().DroppedCount(), log.DroppedLineCount());
  QCOMPARE(f.Stored(0), QString::fromStdU16String(log.LineAt(0).text));
  QCOMPARE(f.Stored(f.pane.Roll().LineCount() - 1), QStringLiteral("line 59 of the log, some text"));
  QVERIFY(f.pane.Roll().Used() <= 1024);
  // A line longer than the whole log is not kept, and nothing is lost for it.
  const std::int32_t before = f.pane.Roll().LineCount();
  f.pane.AddLine(std::u16string(2000, u'x'));
  QCOMPARE(f.pane.Roll().LineCount(), before);
}

void LogPaneTest::errorAndAccentLinesUseTheAccentColour() {
  Fixture f;
  QVERIFY(f.document.ok);
  f.Attach();
  f.document.Doc().Log(u"a plain line with some words");
  f.document.Doc().LogError(u"an error line with some words");
  f.pane.LogChanged();
  f.pane.AddLine(u"\x01" u"accent by its first character");
  f.pane.SetNextLineStyle(1);
  f.pane.AddLine(u"accent asked for the next line");
  f.pane.AddLine(u"plain again");
  const QImage image = f.pane.grab().toImage();
  image.save(QStringLiteral(KORVANE_PICTURE_DIR "/log_styles.png"));
  const QColor accent = kv::ui::ColorOf(kAccent);
  const QColor plain = kv::ui::ColorOf(kPlain);
  const bool accented[] = {false, true, true, true, false};
  for (int row = 0; row < 5; ++row) {
    const int red = CountHue(image, f.RowBand(f.base + row), accent);
    const int green = CountHue(image, f.RowBand(f.base + row), plain);
    QVERIFY2(accented[row] ? red > 10 && green == 0 : green > 10 && red == 0,
             qPrintable(QStringLiteral("row %1: %2 red, %3 green").arg(row).arg(red).arg(green)));
  }
  // The style character is not shown and not copied.
  f.pane.Select(f.base + 2, 0, f.base + 2, 0);
  QCOMPARE(f.pane.SelectedText(), QStringLiteral("accent by its first character"));
  QCOMPARE(BLogPane::LogLine::StyleOf(f.pane.Roll().Line(f.base + 2)), 1);
}

void LogPaneTest::copiesSelectedLinesWithCrLf() {
  Fixture f;
  QVERIFY(f.document.ok);
  f.Attach();
  for (const char16_t* line : {u"first", u"second", u"third", u"fourth"}) f.document.Doc().Log(u"%s", line);
  f.document.Doc().LogError(u"fifth");
  f.pane.LogChanged();
  // Press on the second row, drag to the error line.
  const int b = f.base;
  QTest::mousePress(&f.pane, Qt::LeftButton, Qt::NoModifier, f.RowPoint(b + 1, 40));
  QMouseEvent move(QEvent::MouseMove, QPointF(f.RowPoint(b + 4, 40)), f.pane.mapToGlobal(QPointF(f.RowPoint(b + 4, 40))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&f.pane, &move);
  QTest::mouseRelease(&f.pane, Qt::LeftButton, Qt::NoModifier, f.RowPoint(b + 4, 40));
  QVERIFY(f.pane.IsSelected(b + 1) && f.pane.IsSelected(b + 4) && !f.pane.IsSelected(b));
  QVERIFY(f.pane.Command(kv::kCmdCopyToClipboard));
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("second\r\nthird\r\nfourth\r\nfifth"));
  f.pane.grab().toImage().save(QStringLiteral(KORVANE_PICTURE_DIR "/log_selection.png"));
  // Upwards gives the same lines in file order; a part of one line alone.
  f.pane.Select(b + 3, 0, b, 0);
  QCOMPARE(f.pane.SelectedText(), QStringLiteral("first\r\nsecond\r\nthird\r\nfourth"));
  f.pane.Select(b + 1, 4, b + 1, 1);
  QVERIFY(f.pane.Command(kv::kCmdCopyToClipboard));
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("eco"));
}

void LogPaneTest::clearEmptiesThePaneAndLaterLinesStillCome() {
  Fixture f;
  QVERIFY(f.document.ok);
  f.Attach();
  for (int i = 0; i < 40; ++i) f.document.Doc().Log(u"line %d", i);
  f.pane.LogChanged();
  f.pane.Select(30, 0, 35, 0);
  QVERIFY(f.pane.FirstShown() > 0);
  QVERIFY(f.pane.Command(kv::kCmdLogClear));
  QCOMPARE(f.pane.Roll().LineCount(), 0);
  QVERIFY(f.pane.SelectedText().isEmpty());
  // the view is at the start
  QCOMPARE(f.pane.FirstShown(), f.pane.Roll().DroppedCount());
  // the document keeps its log
  QCOMPARE(f.document.Doc().GetLog().LineCount(), f.base + 40);
  f.document.Doc().Log(u"after the clear");
  f.pane.LogChanged();
  QCOMPARE(f.pane.Roll().LineCount(), 1);
  QCOMPARE(f.Stored(0), QStringLiteral("after the clear"));
}

void LogPaneTest::aContinuationCompletesTheLastLine() {
  Fixture f;
  QVERIFY(f.document.ok);
  f.Attach();
  f.document.Doc().Log(u"Find1 for '%s' is ", u"nop");
  f.pane.LogChanged();
  QCOMPARE(f.Stored(f.base), QStringLiteral("Find1 for 'nop' is "));
  f.document.Doc().BeginLine();
  f.document.Doc().Log(u"finished in %s.", u"0.1s");
  f.document.Doc().Log(u"next");
  f.pane.LogChanged();
  QCOMPARE(f.pane.Roll().LineCount(), f.base + 2);
  QCOMPARE(f.Stored(f.base), QStringLiteral("Find1 for 'nop' is finished in 0.1s."));
  QCOMPARE(f.Stored(f.base + 1), QStringLiteral("next"));
}

void LogPaneTest::theLastLineStaysInViewOnlyWhenItWas() {
  Fixture f;
  QVERIFY(f.document.ok);
  f.Attach();
  for (int i = 0; i < 100; ++i) f.document.Doc().Log(u"line %d", i);
  f.pane.LogChanged();
  QVERIFY(f.pane.ShowsLast());
  f.document.Doc().Log(u"one more");
  f.pane.LogChanged();
  QVERIFY(f.pane.ShowsLast());
  QKeyEvent up(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
  QCoreApplication::sendEvent(&f.pane, &up);
  const std::int64_t first = f.pane.FirstShown();
  QVERIFY(!f.pane.ShowsLast());
  f.document.Doc().Log(u"and another");
  f.pane.LogChanged();
  // the user reads older lines: they stay
  QCOMPARE(f.pane.FirstShown(), first);
  f.pane.grab().toImage().save(QStringLiteral(KORVANE_PICTURE_DIR "/log_pane.png"));
}

void LogPaneTest::showAsFollowsTheDataLineAndEnterActs() {
  // A data segment: a word line (34 12) at 0x2000, a dump after it.
  std::vector<std::uint8_t> bytes(0x40, 0);
  bytes[0] = 0x34;
  bytes[1] = 0x12;
  struct WordDocument final : kv::test_support::IdleDocument {
    explicit WordDocument(const std::vector<std::uint8_t>& bytes)
        : IdleDocument(QDir::tempPath().toStdString() + "/korvane-showas-XXXXXX", bytes) {
      Open(kv::test_support::IdleServices(), 32);
      ok = Started() && Data(0x2000, 0, 0x40);
    }
    bool ok = false;
  } document(bytes);
  QVERIFY(document.ok);
  constexpr std::uint32_t kWord = kv::DizaDataRecord(1, 1, false);
  {
    kv::LockGuard markup(document.Doc().MarkupLock());
    document.Table().Put(0x2000, kWord);
    document.Table().Put(0x2002, kv::kDizaDumpRecord);
  }
  kv::ui::FileDizaPane listing;
  kv::ui::ShowasPane showAs;
  listing.resize(700, 300);
  showAs.resize(400, 160);
  listing.AttachDocument(&document.Doc());
  showAs.AttachDocument(&document.Doc());
  showAs.SetListing(&listing);
  // The file window hands the form change to the listing, as FilePane must.
  document.Window().SetRouter([&listing](kv::FileDocument&, const kv::Message& message) {
    if (message.id == kv::kMsgShowAs) listing.OnMessage(message);
  });
  document.Window().Queue().SetListing([&listing](const kv::Message& message) { listing.OnMessage(message); });
  document.Window().Queue().AddDescendant([&showAs](const kv::Message& message) { showAs.OnMessage(message); });
  listing.show();
  showAs.show();
  QVERIFY(listing.GoToAddress(0x2000));
  const kv::ShowAsRowList& rows = showAs.State().Rows();
  QCOMPARE(rows.Count(), 6);
  QCOMPARE(showAs.State().Current(), 1);
  QCOMPARE(QString::fromStdU16String(rows.At(1)->value), QStringLiteral("1234"));
  showAs.setFocus();
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QCoreApplication::sendEvent(&showAs, &up);
  QCOMPARE(showAs.State().Current(), 0);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QCoreApplication::sendEvent(&showAs, &enter);
  QCOMPARE(QString::fromStdU16String(rows.At(0)->value), QStringLiteral("Big-endian"));
  QCOMPARE(QString::fromStdU16String(rows.At(1)->value), QStringLiteral("3412"));
  showAs.grab().toImage().save(QStringLiteral(KORVANE_PICTURE_DIR "/showas_pane.png"));
  for (int i = 0; i < 3; ++i) {
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(&showAs, &down);
  }
  QCOMPARE(showAs.State().Current(), 3);
  QCoreApplication::sendEvent(&showAs, &enter);
  std::uint32_t record = 0;
  {
    kv::LockGuard markup(document.Doc().MarkupLock());
    record = document.Table().At(document.Table().Find(0x2000)).attributes;
  }
  QVERIFY((record & kv::kDizaDecimal) != 0 && (record & kv::kDizaBigEndian) != 0);
  QCOMPARE(QString::fromStdU16String(rows.At(3)->value), QStringLiteral("13330"));
  // Away from the data line the rows go.
  QVERIFY(listing.GoToAddress(0x2010));
  QCOMPARE(rows.Count(), 0);
}

void LogPaneTest::onlineCommentsScrollWithTheListing() {
  struct CodeDocument final : kv::test_support::IdleDocument {
    CodeDocument() : IdleDocument(QDir::tempPath().toStdString() + "/korvane-online-XXXXXX", std::vector<std::uint8_t>(0x100, 0x90)) {
      Open(kv::test_support::IdleServices(), 32);
      ok = Started() && Code(0x1000, 0, 0x100);
    }
    bool ok = false;
  } document;
  QVERIFY(document.ok);
  kv::ui::FileDizaPane listing;
  kv::ui::FileOncommentPane comments;
  listing.resize(600, 300);
  comments.resize(300, 300);
  listing.AttachDocument(&document.Doc());
  comments.AttachDocument(&document.Doc());
  comments.SetListing(&listing);
  listing.show();
  comments.show();
  listing.Page().Top();
  listing.AfterMove();
  // The address of the fourth row gets a comment of two lines.
  int row = 3;
  while (row < listing.Page().Rows() && !listing.Page().Row(row).IsBody()) ++row;
  const kv::Address address = listing.Page().Row(row).position.address;
  {
    kv::LockGuard markup(document.Doc().MarkupLock());
    document.Doc().OnlineComments().SetComment(address, u"first line\nsecond line");
  }
  listing.Refill();
  QTRY_VERIFY(static_cast<int>(comments.Texts().size()) > row);
  QTRY_COMPARE(comments.Texts()[static_cast<std::size_t>(row)], QStringLiteral("first line"));
  QVERIFY(comments.Texts()[0].isEmpty());
  QCOMPARE(static_cast<int>(comments.Texts().size()), std::min(listing.Page().Rows(), listing.VisibleRows()));
  QCOMPARE(comments.RowsRect().top(), listing.RowsRect().top());
  QCOMPARE(comments.RowHeight(), listing.RowHeight());
  // The listing scrolls by a line: the comment moves up with its row.
  const kv::DIZA_POS top = listing.Page().Page().Top();
  listing.Page().SetCursor(listing.Page().Rows() - 1);
  listing.Page().LineDown();  // past the last row: the page moves
  listing.AfterMove();
  QVERIFY(!(listing.Page().Page().Top() == top));
  int shown = -1;
  for (int i = 0; i < listing.Page().Rows(); ++i) {
    if (listing.Page().Row(i).IsBody() && listing.Page().Row(i).position.address == address) shown = i;
  }
  QVERIFY(shown >= 0 && shown < row);
  QTRY_COMPARE(comments.Texts()[static_cast<std::size_t>(shown)], QStringLiteral("first line"));
  QVERIFY(comments.Texts()[static_cast<std::size_t>(row)] != QStringLiteral("first line"));
  QImage picture(listing.width() + comments.width(), listing.height(), QImage::Format_RGB32);
  QPainter painter(&picture);
  painter.drawPixmap(0, 0, listing.grab());
  painter.drawPixmap(listing.width(), 0, comments.grab());
  painter.end();
  picture.save(QStringLiteral(KORVANE_PICTURE_DIR "/online_comments.png"));
}

QTEST_MAIN(LogPaneTest)
#include "log_pane_test.moc"
