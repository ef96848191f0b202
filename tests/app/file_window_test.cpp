// The file window's panes headless: the side pane on either side with its
// strip on the outer edge, hiding and showing the low pane, a divider dragged
// past its maximum and collapsed by a double click, a side pane of 0 percent,
// the splitter's bar and grip, tab strips (running colours, scroll buttons,
// middle-click close), the layout written to and read from the options and
// kept when windows close and the program ends, Escape with and without a running parse, and pictures of a whole window.
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cstdlib>

#include "app_test_support.h"
#include "config/command_ids.h"
#include "config/options.h"
#include "document/file_document.h"
#include "document/messages.h"
#include "foundation/abort_flag.h"
#include "platform/lock.h"
#include "session/activities.h"
#include "session/pane_layout.h"
#include "session/session.h"
#include "support/idle_document.h"
#include "ui/abort_question.h"
#include "ui/file_pane.h"
#include "ui/file_tabber.h"
#include "ui/lamp_image.h"
#include "ui/listing/button_images.h"
#include "ui/listing/file_button_bar.h"
#include "ui/listing/diza_zone_lines.h"
#include "ui/listing/zone_icons.h"
#include "ui/multi_color_icon.h"
#include "ui/theme_paint.h"
#include "ui/listing/file_diza_pane.h"
#include "ui/log/file_oncomment_pane.h"
#include "ui/panes/b_splitter.h"
#include "ui/panes/b_tabber.h"
#include "ui/panes/glyph_list.h"
#include "ui/parsing_popup.h"
#include "ui/v_app.h"

using kv::ui::BPane;
using kv::ui::BSplitter;
using kv::ui::BTabber;
using kv::ui::FilePane;

namespace {

QRect InPane(const FilePane& pane, const QWidget* widget) {
  return QRect(widget->mapTo(&pane, QPoint(0, 0)), widget->size());
}

// Presses at from, moves to to (in steps) and releases, all on widget, as a
// user's drag arrives (the moves keep going to the pressed widget).
void Drag(QWidget* widget, QPoint from, QPoint to) {
  // The pointer moves on the screen; the widget may move under it.
  const QPoint start = widget->mapToGlobal(from);
  const auto send = [widget](QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(widget->mapFromGlobal(global)), QPointF(global), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  };
  send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  for (int step = 1; step <= 4; ++step) {
    send(QEvent::MouseMove, start + (to - from) * step / 4, Qt::NoButton, Qt::LeftButton);
  }
  send(QEvent::MouseButtonRelease, start + (to - from), Qt::LeftButton, Qt::NoButton);
}

void DoubleClick(QWidget* widget) {
  const QPoint at = widget->rect().center();
  QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// A document with one code segment and no parse: the listing has rows.
class CodeDocument final : public kv::test_support::IdleDocument {
 public:
  CodeDocument()
      : IdleDocument(QDir::tempPath().toStdString() + "/korvane-window-XXXXXX", std::vector<std::uint8_t>(4096, 0x90)) {
    Open(kv::test_support::IdleServices(), 32);
    Code(0x401000, 0, 4096);
  }
};

struct Window {
  CodeDocument document;
  FilePane pane;
  explicit Window(QSize size = QSize(1200, 800), kv::FileLayout layout = {}) {
    pane.Listing()->AttachDocument(&document.Doc());
    pane.ApplyLayout(layout);
    pane.resize(size);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
  }
  BPane* Side() { return pane.PaneById(220); }
  BPane* Low() { return pane.PaneById(230); }
  BPane* Main() { return pane.PaneById(210); }
};

// Which paint pass (an Expose or UpdateRequest of the window) first painted
// the button bar, the listing, the low pane and the side pane of a file
// window on screen (a pane with updates off paints nothing there).
class FirstPaints final : public QObject {
 public:
  explicit FirstPaints(FilePane& pane) : pane_(pane) { qApp->installEventFilter(this); }
  ~FirstPaints() override { qApp->removeEventFilter(this); }
  int pass = 0;
  int bar = -1, listing = -1, low = -1, side = -1;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest) ++pass;
    if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->updatesEnabled()) return false;
    const auto in = [widget](QWidget* pane) { return widget == pane || pane->isAncestorOf(widget); };
    if (bar < 0 && in(pane_.ButtonBar())) bar = pass;
    if (listing < 0 && in(pane_.Listing())) listing = pass;
    if (low < 0 && in(pane_.LowPane())) low = pass;
    if (side < 0 && in(pane_.SideTabs())) side = pass;
    return false;
  }

 private:
  FilePane& pane_;
};

// Counts the Escape presses that reach a widget.
class EscapeCounter final : public QObject {
 public:
  int count = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) ++count;
    return false;
  }
};

// Where the panes of a file window lie, and the layout it would store.
struct PaneGeometry {
  QRect side, low, first;
  kv::FileLayout layout;
};

PaneGeometry GeometryOf(FilePane& pane) {
  return {InPane(pane, pane.PaneById(220)), InPane(pane, pane.PaneById(230)), InPane(pane, pane.LowPane()->First()),
          pane.CurrentLayout()};
}

// Whether b is the layout of a and lies where a does, but for what storing
// sizes in whole percent of the window may move (1 % of the extent); the
// reason when not.
QString SameLayout(const PaneGeometry& a, const PaneGeometry& b, QSize window) {
  const kv::FileLayout& x = a.layout;
  const kv::FileLayout& y = b.layout;
  if (x.sideShow != y.sideShow || x.sideRight != y.sideRight || x.sideSize != y.sideSize || x.lowShow != y.lowShow ||
      x.lowSize != y.lowSize || x.lowSplit != y.lowSplit || x.mainSplit != y.mainSplit) {
    return QString("layout %1/%2/%3 vs %4/%5/%6 (side/low/split percent)")
        .arg(x.sideSize).arg(x.lowSize).arg(x.lowSplit).arg(y.sideSize).arg(y.lowSize).arg(y.lowSplit);
  }
  const int dx = window.width() / 100 + 1;
  const int dy = window.height() / 100 + 1;
  if (std::abs(a.side.width() - b.side.width()) > dx || a.side.left() != b.side.left()) return "side pane moved";
  if (std::abs(a.low.height() - b.low.height()) > dy || a.low.bottom() != b.low.bottom()) {
    return QString("low pane moved: %1..%2 vs %3..%4").arg(a.low.top()).arg(a.low.bottom()).arg(b.low.top()).arg(b.low.bottom());
  }
  if (std::abs(a.first.width() - b.first.width()) > dx) return "low pane split moved";
  return {};
}

// Opens file in the main window through its open-file dialog (accepted) and
// waits until the file's work has ended; the file window, or null.
FilePane* OpenAndSettle(kv::ui::VApp* window, const QString& file) {
  kv::test::DialogAnswerer answerer(window, kv::test::DialogAnswerer::Accept);
  if (!window->OpenFile(file, true)) return nullptr;
  FilePane* pane = window->Tabber()->ActiveWindow();
  if (pane == nullptr || pane->Document() == nullptr) return nullptr;
  if (!QTest::qWaitFor([pane] { return !kv::ActivitiesOf(*pane->Document()).Any(); }, 20000)) return nullptr;
  // The main window's layouts follow the new tab through posted events.
  QTest::qWait(50);
  return pane;
}

// Drags the side and low dividers and the low pane's splitter bar by the
// given amounts (towards the listing, upwards, to the left).
void DragLayout(FilePane& pane, int side, int low, int split) {
  QWidget* sideDivider = pane.PaneById(220)->Divider();
  Drag(sideDivider, sideDivider->rect().center(), sideDivider->rect().center() + QPoint(side, 0));
  QWidget* lowDivider = pane.PaneById(230)->Divider();
  Drag(lowDivider, lowDivider->rect().center(), lowDivider->rect().center() - QPoint(0, low));
  QWidget* bar = pane.LowPane()->findChild<QWidget*>("splitterBar");
  Drag(bar, QPoint(2, 5), QPoint(2 - split, 5));
}

// Parses until the file named release exists (at most 60 seconds).
const char kSlowParser[] = R"(
function ApiVersionUsed() return 2506 end
function KvnTitle() return "Slow" end
function IKnowThisFile(path) return 0, 0, 1, 0x1000 end
function ParseFile(id, path, base, codesize)
  local start = os.time()
  while os.time() - start < 60 do
    local release = io.open(path .. ".release", "rb")
    if release then release:close() return 0 end
  end
  return 0
end
)";

}  // namespace

class FileWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void PanesDockInCreationOrder() {
    for (const bool right : {false, true}) {
      kv::FileLayout layout;
      layout.sideRight = right;
      Window w(QSize(1200, 800), layout);
      const QRect bar = InPane(w.pane, w.pane.PaneById(201));
      const QRect status = InPane(w.pane, w.pane.PaneById(213));
      const QRect low = InPane(w.pane, w.Low());
      const QRect side = InPane(w.pane, w.Side());
      const QRect main = InPane(w.pane, w.Main());
      // Bars and the low pane span the width; the side pane lies between.
      QCOMPARE(bar.topLeft(), QPoint(0, 0));
      QCOMPARE(bar.width(), 1200);
      QVERIFY(bar.height() > 0);
      QCOMPARE(status.bottom(), 799);
      QCOMPARE(status.width(), 1200);
      QCOMPARE(low.width(), 1200);
      QCOMPARE(low.bottom() + 1, status.top());
      QCOMPARE(low.height(), 800 * 20 / 100);
      QCOMPARE(side.top(), bar.bottom() + 1);
      QCOMPARE(side.width(), 1200 * 28 / 100);
      QVERIFY(side.bottom() < low.top());
      QCOMPARE(main.top(), side.top());
      QCOMPARE(main.height(), side.height());
      auto* tabber = w.pane.SideTabs();
      QVERIFY(tabber->Divider()->isVisible());
      const QRect divider = InPane(w.pane, tabber->Divider());
      if (right) {
        // The listing starts at the left edge; the strip is on the right.
        QCOMPARE(main.left(), 0);
        QCOMPARE(InPane(w.pane, w.pane.Listing()).left(), 0);
        QCOMPARE(side.right(), 1199);
        QCOMPARE(divider.right() + 1, side.left());
        QCOMPARE(tabber->StripEdge(), kv::ui::kTabStripRight);
        QCOMPARE(tabber->StripRect().right(), side.width() - 1);
      } else {
        QCOMPARE(side.left(), 0);
        QCOMPARE(divider.left(), side.right() + 1);
        QCOMPARE(main.left(), divider.right() + 1);
        QCOMPARE(tabber->StripEdge(), kv::ui::kTabStripLeft);
        QCOMPARE(tabber->StripRect().left(), 0);
      }
      // The colour strip of "Segments" is on the outer edge, in the side
      // pane's shade after the four low-pane tabs: (96, 96, 255).
      const QRect tab = tabber->TabRect(221);
      QVERIFY(!tab.isEmpty());
      const QImage image = tabber->grab().toImage();
      const int outer = right ? tab.right() - 1 : tab.left() + 1;
      const int inner = right ? tab.left() + 6 : tab.right() - 6;
      QCOMPARE(image.pixelColor(outer, tab.center().y()), QColor(96, 96, 255));
      QVERIFY(image.pixelColor(inner, tab.top() + 3) != QColor(96, 96, 255));
      if (right) QVERIFY(w.pane.grab().save(QString(KORVANE_PICTURE_DIR) + "/file_window_side_right.png"));
      // The on-line comment pane is hidden at first and takes no room.
      QVERIFY(!w.pane.PaneById(212)->isVisible());
      QCOMPARE(w.pane.Listing()->width(), main.width());
    }
  }

  // The first show paints every pane, all in one pass, and so does every
  // later update; a low pane hidden by the layout comes back when shown.
  void FirstShowPaintsEveryPane() {
    {
      CodeDocument document;
      FilePane pane;
      pane.Listing()->AttachDocument(&document.Doc());
      pane.resize(1200, 800);
      FirstPaints paints(pane);
      pane.show();
      QVERIFY(QTest::qWaitForWindowExposed(&pane));
      QTRY_VERIFY(paints.side >= 0 && paints.low >= 0 && paints.bar >= 0 && paints.listing >= 0);
      QCOMPARE(paints.listing, paints.bar);
      QCOMPARE(paints.low, paints.bar);
      QCOMPARE(paints.side, paints.bar);
      const int before = paints.pass;
      paints.bar = paints.listing = paints.low = paints.side = -1;
      for (QWidget* part : {static_cast<QWidget*>(pane.ButtonBar()), static_cast<QWidget*>(pane.Listing()),
                            static_cast<QWidget*>(pane.LowPane()), static_cast<QWidget*>(pane.SideTabs())}) {
        part->update();
      }
      QTRY_VERIFY(paints.side >= 0 && paints.low >= 0 && paints.bar >= 0 && paints.listing >= 0);
      QCOMPARE(paints.listing, paints.bar);
      QCOMPARE(paints.low, paints.bar);
      QCOMPARE(paints.side, paints.bar);
      QVERIFY(paints.bar > before);
    }
    kv::FileLayout layout;
    layout.lowShow = false;
    layout.sideSize = 80;
    Window w(QSize(900, 600), layout);
    QVERIFY(!w.Low()->isVisible());
    QVERIFY(w.pane.Command(kv::kCmdLowPane));
    QVERIFY(w.Low()->isVisible());
  }

  void TabColoursAndStrips() {
    Window w;
    const auto color = [](BTabber* tabber, std::uint32_t id) { return kv::ui::ToQColor(tabber->Tab(id)->color); };
    QCOMPARE(color(w.pane.DumpTabs(), 242), QColor(0, 255, 0));
    QCOMPARE(color(w.pane.LogTabs(), 232), QColor(255, 255, 24));
    QCOMPARE(color(w.pane.LogTabs(), 234), QColor(255, 255, 72));
    QCOMPARE(color(w.pane.SideTabs(), 227), QColor(240, 240, 255));
    QStringList captions;
    for (const kv::ui::BTabOne& tab : w.pane.SideTabs()->Tabs()) captions << tab.caption;
    QCOMPARE(captions, QStringList({"Segments", "Names", "Bookmarks", "Refers", "Strings", "Find1", "Find2"}));
    // A click on a tab shows its pane and hides the one shown before.
    BTabber* side = w.pane.SideTabs();
    QCOMPARE(side->ActiveId(), 221u);
    QTest::mouseClick(side, Qt::LeftButton, {}, side->TabRect(225).center());
    QCOMPARE(side->ActiveId(), 225u);
    QVERIFY(side->ActivePane()->isVisible());
    QCOMPARE(side->ActivePane()->objectName(), QString("Strings"));
    QVERIFY(!side->Tab(221)->pane->isVisible());
    const int strip = side->StripThickness();
    QCOMPARE(side->ActivePane()->geometry(), QRect(strip, 0, side->width() - strip, side->height()));
  }

  void TabStripScrollsAndCloses() {
    QWidget parent;
    parent.resize(200, 120);
    auto* tabber = new BTabber(&parent, 5);
    for (const char* caption : {"First", "Second", "Third", "Fourth", "Fifth"}) {
      auto* page = new QWidget;
      page->setObjectName(caption);
      tabber->AddTab(page, caption, false);
    }
    parent.show();
    BPane::Relayout(&parent);
    QCOMPARE(tabber->geometry(), QRect(0, 0, 200, 120));
    QVERIFY(tabber->Scrolls());
    auto* back = tabber->ScrollButton(kv::ui::BTabButton::kBack);
    auto* forward = tabber->ScrollButton(kv::ui::BTabButton::kForward);
    QVERIFY(back->isVisible() && forward->isVisible());
    QVERIFY(!back->isEnabled());
    QCOMPARE(forward->geometry().right(), 199);
    QTest::mouseClick(forward, Qt::LeftButton);
    QCOMPARE(tabber->FirstShown(), 1);
    QVERIFY(tabber->TabRect(1).isEmpty());  // scrolled out
    QVERIFY(!tabber->TabRect(2).isEmpty());
    QVERIFY(tabber->TabRect(2).right() < back->geometry().left());
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(tabber->FirstShown(), 0);

    // Middle click closes only where the owner allows it.
    QSignalSpy close(tabber, &BTabber::closeRequested);
    QTest::mouseClick(tabber, Qt::MiddleButton, {}, tabber->TabRect(2).center());
    QCOMPARE(close.count(), 0);
    tabber->SetClosable(true);
    QTest::mouseClick(tabber, Qt::MiddleButton, {}, tabber->TabRect(2).center());
    QCOMPARE(close.count(), 1);
    QCOMPARE(close[0][0].toUInt(), 2u);
    // Removing the active tab shows the next one; the pane goes back.
    QWidget* first = tabber->Remove(1);
    QCOMPARE(first->objectName(), QString("First"));
    QCOMPARE(first->parent(), nullptr);
    delete first;
    QCOMPARE(tabber->ActiveId(), 2u);
    QVERIFY(tabber->ActivePane()->isVisible());
    parent.resize(900, 120);
    BPane::Relayout(&parent);
    QVERIFY(!tabber->Scrolls());
    QVERIFY(!forward->isVisible());

    // The bottom strip: the page above, the colour strip at the tab's bottom.
    tabber->SetStripEdge(kv::ui::kTabStripBottom);
    tabber->SetTabColor(2, 0x0000FF);  // red
    const QRect tab = tabber->TabRect(2);
    QCOMPARE(tabber->ActivePane()->geometry(), QRect(0, 0, 900, 120 - tabber->StripThickness()));
    const QImage image = tabber->grab().toImage();
    QCOMPARE(image.pixelColor(tab.center().x(), tab.bottom() - 1), QColor(255, 0, 0));
    QVERIFY(image.pixelColor(tab.center().x() + 20, tab.top() + 1) != QColor(255, 0, 0));
  }

  void GlyphListsAndGreyCopies() {
    const QColor red(200, 10, 10);
    kv::ui::TImageList list(kv::TabButtonGlyphs(), red);
    QCOMPARE(list.Count(), 4);
    const QImage left = list.At(kv::kGlyphLeft).toImage();
    QCOMPARE(left.size(), QSize(9, 9));
    QCOMPARE(left.pixelColor(0, 4), red);
    QCOMPARE(left.pixelColor(8, 4).alpha(), 0);
    const kv::ui::TImageList grey = list.GreyCopy();
    const int level = kv::GreyCopyLevel(200, 10, 10);
    QCOMPARE(grey.At(kv::kGlyphLeft).toImage().pixelColor(0, 4), QColor(level, level, level));
    QCOMPARE(grey.At(kv::kGlyphLeft).toImage().pixelColor(8, 4).alpha(), 0);
    list.Recolor(red, QColor(0, 0, 255));
    QCOMPARE(list.At(kv::kGlyphRight).toImage().pixelColor(8, 4), QColor(0, 0, 255));
    list.Recolor(QColor(1, 2, 3), QColor(9, 9, 9));  // a colour no pixel has
    QCOMPARE(list.At(kv::kGlyphRight).toImage().pixelColor(8, 4), QColor(0, 0, 255));

    // A disabled scroll button shows the grey copy, an enabled one the colour.
    QWidget parent;
    parent.resize(120, 60);
    auto* tabber = new BTabber(&parent, 1);
    for (const char* caption : {"Alpha", "Beta", "Gamma"}) tabber->AddTab(new QWidget, caption, false);
    parent.show();
    BPane::Relayout(&parent);
    const auto colours = [](QWidget* button) {
      QSet<QRgb> seen;
      const QImage image = button->grab().toImage();
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) seen.insert(image.pixel(x, y));
      }
      return seen;
    };
    const QColor glyph = kv::ui::ThemeColor(21);
    const int disabled = kv::GreyCopyLevel(glyph.red(), glyph.green(), glyph.blue());
    const QSet<QRgb> back = colours(tabber->ScrollButton(kv::ui::BTabButton::kBack));
    QVERIFY(back.contains(qRgb(disabled, disabled, disabled)));
    QVERIFY(!back.contains(glyph.rgb()));
    QVERIFY(colours(tabber->ScrollButton(kv::ui::BTabButton::kForward)).contains(glyph.rgb()));
  }

  // The recolourable icons: the base drawings paint their coloured part in
  // exactly the base colour and everything else in neutral greys, so a
  // variant changes exactly those pixels; variants are made once and kept.
  void MultiColorIcons() {
    const QColor red(255, 0, 0);
    for (const char* name : {"IMAGE_REDLAMP", "IMAGE_REDFLAG"}) {
      const QImage base = kv::ui::ImageResource(name, 12).toImage().convertToFormat(QImage::Format_ARGB32);
      QCOMPARE(base.size(), QSize(12, 12));
      int coloured = 0;
      for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
          const QRgb pixel = base.pixel(x, y);
          if (qAlpha(pixel) == 0) continue;
          if ((pixel & 0xFFFFFF) == (red.rgb() & 0xFFFFFF)) {
            QCOMPARE(qAlpha(pixel), 255);
            ++coloured;
          } else {
            // No blend of the base colour with anything: outline and glint are grey.
            QVERIFY2(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel),
                     qPrintable(QString("%1 at %2,%3: %4").arg(name).arg(x).arg(y).arg(pixel, 8, 16)));
          }
        }
      }
      QVERIFY2(coloured >= 20, name);

      kv::ui::MultiColorIcon icon(name, red, 12);
      QCOMPARE(icon.VariantCount(), 0);
      const QColor blue(27, 81, 224);
      const QPixmap made = icon.IconFor(blue);
      QCOMPARE(icon.VariantCount(), 2);
      const QImage variant = made.toImage().convertToFormat(QImage::Format_ARGB32);
      for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
          const QRgb was = base.pixel(x, y);
          const bool isBase = qAlpha(was) != 0 && (was & 0xFFFFFF) == (red.rgb() & 0xFFFFFF);
          QCOMPARE(variant.pixel(x, y), isBase ? blue.rgb() : was);
        }
      }
      // Asked again (in any alpha), the kept variant; the base colour is the drawing.
      QCOMPARE(icon.IconFor(QColor(27, 81, 224, 100)).cacheKey(), made.cacheKey());
      QCOMPARE(icon.IconFor(red).toImage().convertToFormat(QImage::Format_ARGB32), base);
      QCOMPARE(icon.VariantCount(), 2);
      icon.IconFor(QColor(0, 128, 192));
      QCOMPARE(icon.VariantCount(), 3);

      // Centred: (30 - 12) / 2 across, (20 - 12) / 2 down; nothing outside.
      QImage canvas(30, 20, QImage::Format_ARGB32);
      canvas.fill(Qt::white);
      {
        QPainter painter(&canvas);
        icon.DrawCentered(painter, 0, 0, 30, 20, blue);
      }
      for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 30; ++x) {
          const bool inside = x >= 9 && x < 21 && y >= 4 && y < 16;
          if (!inside) {
            QCOMPARE(canvas.pixel(x, y), qRgb(255, 255, 255));
          } else if (qAlpha(variant.pixel(x - 9, y - 4)) == 255) {
            QCOMPARE(canvas.pixel(x, y), variant.pixel(x - 9, y - 4));
          }
        }
      }
    }
    // An image the program does not draw gives nothing and draws nothing.
    kv::ui::MultiColorIcon unknown("IMAGE_NONE", red, 12);
    QVERIFY(unknown.IconFor(Qt::green).isNull());
    // The exact rule: a near colour stays.
    QImage near(2, 1, QImage::Format_ARGB32);
    near.setPixel(0, 0, qRgb(255, 0, 0));
    near.setPixel(1, 0, qRgb(254, 0, 0));
    const QImage recoloured = kv::ui::RecolorExact(near, red, Qt::green);
    QCOMPARE(recoloured.pixel(0, 0), qRgb(0, 255, 0));
    QCOMPARE(recoloured.pixel(1, 0), qRgb(254, 0, 0));

    // The shared instances, and who draws them.
    QCOMPARE(kv::ui::LampIcons().Resource(), QString("IMAGE_REDLAMP"));
    QCOMPARE(kv::ui::FlagIcons().Resource(), QString("IMAGE_REDFLAG"));
    for (kv::ui::MultiColorIcon* shared : {&kv::ui::LampIcons(), &kv::ui::FlagIcons()}) {
      QCOMPARE(shared->Base(), red);
      QCOMPARE(shared->Size(), 12);
    }
    kv::ui::ZoneBookmark flag(kv::ui::kZoneBookmark);
    QCOMPARE(&flag.Icons(), &kv::ui::FlagIcons());
    kv::ui::ZoneMultiColorIcon own(77, 12, "IMAGE_REDLAMP", red);
    QVERIFY(&own.Icons() != &kv::ui::LampIcons());
    QCOMPARE(own.Icons().Resource(), QString("IMAGE_REDLAMP"));
    // The tab lamp is the shared lamp's variant.
    const QColor scan = kv::ui::ThemeColor(26);
    QCOMPARE(kv::ui::LampIcon(scan).pixmap(12, 12).toImage().convertToFormat(QImage::Format_ARGB32),
             kv::ui::LampIcons().IconFor(scan).toImage().convertToFormat(QImage::Format_ARGB32));
  }

  // The dump strip's two buttons have images of their own, and their grey
  // copies hold no colour.
  void DumpButtonImages() {
    const auto image = [](std::uint32_t command) {
      return kv::ui::ButtonImage(command).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const QImage unknown = image(9999);
    const QImage address = image(kv::kCmdDumpAddressKind);
    const QImage columns = image(kv::kCmdDumpTextLayout);
    QVERIFY(address != unknown);
    QVERIFY(columns != unknown);
    QVERIFY(address != columns);
    for (const QImage& drawn : {address, columns}) {
      QCOMPARE(drawn.size(), QSize(16, 16));
      int opaque = 0;
      int coloured = 0;
      const QImage grey = kv::ui::GreyImage(QPixmap::fromImage(drawn)).toImage().convertToFormat(QImage::Format_ARGB32);
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
          const QRgb pixel = drawn.pixel(x, y);
          if (qAlpha(pixel) == 255) ++opaque;
          if (qAlpha(pixel) != 0 && !(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel))) ++coloured;
          const QRgb g = grey.pixel(x, y);
          QVERIFY(qRed(g) == qGreen(g) && qGreen(g) == qBlue(g));
        }
      }
      QVERIFY(opaque >= 30);
      QVERIFY(coloured >= 5);
    }

    // A close-up to look at: the lamp and the flag in the lamp colours, the
    // dump strip's buttons normal and grey, at 1x and at 4x.
    QImage sheet(120, 40, QImage::Format_ARGB32);
    sheet.fill(kv::ui::ThemeColor(0));
    {
      QPainter painter(&sheet);
      int x = 2;
      for (const int slot : {25, 26, 27}) {
        kv::ui::LampIcons().DrawCentered(painter, x, 2, x + 12, 14, kv::ui::ThemeColor(slot));
        kv::ui::FlagIcons().DrawCentered(painter, x, 20, x + 12, 32, kv::ui::ThemeColor(slot));
        x += 14;
      }
      kv::ui::FlagIcons().DrawCentered(painter, x, 20, x + 12, 32, QColor(0, 160, 0));
      x += 16;
      for (const std::uint32_t command : {kv::kCmdDumpAddressKind, kv::kCmdDumpTextLayout}) {
        const QPixmap drawn = kv::ui::ButtonImage(command);
        painter.drawPixmap(x, 2, drawn);
        painter.drawPixmap(x, 20, kv::ui::GreyImage(drawn));
        x += 20;
      }
    }
    const QString path = QString(KORVANE_PICTURE_DIR) + "/file_window_images.png";
    QVERIFY(sheet.save(path));
    QVERIFY(sheet.scaled(sheet.size() * 4).save(QString(KORVANE_PICTURE_DIR) + "/file_window_images_4x.png"));
  }

  void LowPaneComesBackAsLarge() {
    kv::FileLayout layout;
    layout.lowSize = 33;
    Window w(QSize(1000, 900), layout);
    const int height = w.Low()->height();
    QCOMPARE(height, 900 * 33 / 100);
    const int sideHeight = w.Side()->height();
    const int listingHeight = w.pane.Listing()->height();
    QVERIFY(w.pane.Command(kv::kCmdLowPane));
    QVERIFY(!w.Low()->isVisible());
    QVERIFY(!w.Low()->Divider()->isVisible());
    // Its height and divider go to the listing and the side pane.
    const int given = height + BPane::kDividerThickness;
    QCOMPARE(w.pane.Listing()->height(), listingHeight + given);
    QCOMPARE(w.Side()->height(), sideHeight + given);
    QVERIFY(!w.pane.CurrentLayout().lowShow);
    QVERIFY(w.pane.Command(kv::kCmdLowPane));
    QCOMPARE(w.Low()->height(), height);
    QCOMPARE(w.pane.Listing()->height(), listingHeight);
    QCOMPARE(w.pane.CurrentLayout().lowSize, 33);

    // Command 220 the same for the side pane.
    const int listingWidth = w.pane.Listing()->width();
    QVERIFY(w.pane.Command(kv::kCmdSidePane));
    QVERIFY(!w.Side()->isVisible());
    QCOMPARE(w.pane.Listing()->width(), 1000);
    QVERIFY(w.pane.Command(kv::kCmdSidePane));
    QCOMPARE(w.pane.Listing()->width(), listingWidth);
  }

  void DividerStopsAtTheMaximum() {
    Window w(QSize(1000, 800));
    BPane* side = w.Side();
    QWidget* divider = side->Divider();
    const QPoint grip = divider->rect().center();
    Drag(divider, grip, grip + QPoint(3000, 40));
    QCOMPARE(side->width(), 800);  // 80 % of the window
    QCOMPARE(w.pane.CurrentLayout().sideSize, 80);
    QCOMPARE(InPane(w.pane, w.Main()).left(), 800 + BPane::kDividerThickness);
    // Back past the left edge: 0, which still shows the strip.
    Drag(divider, divider->rect().center(), divider->rect().center() - QPoint(3000, 0));
    QCOMPARE(side->width(), w.pane.SideTabs()->StripThickness());
    QCOMPARE(side->SizeFraction(), 0);
    // A plain move in between grows it from the size it shows.
    const int strip = w.pane.SideTabs()->StripThickness();
    Drag(divider, divider->rect().center(), divider->rect().center() + QPoint(250, 0));
    QCOMPARE(side->SizeFraction(), (strip + 250) * 10000 / 1000);
    const int width = side->width();
    QCOMPARE(width, strip + 250);

    // The low pane's divider works upwards: the bottom pane grows.
    BPane* low = w.Low();
    const int lowHeight = low->height();
    Drag(low->Divider(), low->Divider()->rect().center(), low->Divider()->rect().center() - QPoint(0, 60));
    QCOMPARE(low->height(), lowHeight + 60);

    // A double click collapses to the minimum and a second one restores.
    DoubleClick(divider);
    QVERIFY(side->Collapsed());
    QCOMPARE(side->width(), w.pane.SideTabs()->StripThickness());
    DoubleClick(divider);
    QVERIFY(!side->Collapsed());
    QCOMPARE(side->width(), width);
  }

  void SidePaneAtZeroPercent() {
    kv::FileLayout layout;
    layout.sideSize = 0;
    Window w(QSize(1000, 800), layout);
    BTabber* side = w.pane.SideTabs();
    QCOMPARE(side->width(), side->StripThickness());
    QVERIFY(side->Divider()->isVisible());
    QCOMPARE(side->Divider()->width(), BPane::kDividerThickness);
    QCOMPARE(InPane(w.pane, w.Main()).left(), side->StripThickness() + BPane::kDividerThickness);
    QCOMPARE(side->ActivePane()->width(), 0);
    QVERIFY(!side->TabRect(221).isEmpty());  // the tabs can still be clicked
  }

  void SplitterBarAndGrip() {
    kv::FileLayout layout;
    layout.lowSplit = 75;
    Window w(QSize(1004, 800), layout);
    auto* low = w.pane.LowPane();
    QCOMPARE(low->First()->Id(), 1111u);
    QCOMPARE(low->Second()->Id(), 2222u);
    QCOMPARE(low->First()->width(), 750);
    QCOMPARE(low->BarRect(), QRect(750, 0, 4, low->height()));
    QCOMPARE(low->Second()->geometry().left(), 754);
    QWidget* bar = low->findChild<QWidget*>("splitterBar");
    QVERIFY(bar != nullptr);
    Drag(bar, QPoint(2, 5), QPoint(2 + 5000, 5));
    QCOMPARE(low->SplitFraction(), 10000);  // held inside the splitter
    QCOMPARE(low->Second()->width(), 0);
    Drag(bar, QPoint(2, 5), QPoint(2 - 500, 5));
    QCOMPARE(low->First()->width(), 500);
    QCOMPARE(w.pane.CurrentLayout().lowSplit, 50);
    // Collapsed, the grip brings the hidden child back.
    low->Collapse(BSplitter::kSecondId);
    QVERIFY(!low->Second()->isVisible());
    QCOMPARE(low->First()->width(), 1000);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(!low->Second()->isVisible());  // outside the grip
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->rect().center());
    QVERIFY(low->Second()->isVisible());
    QCOMPARE(low->First()->width(), 500);
  }

  void LayoutThroughTheOptions() {
    Window w;
    kv::Options in;
    in.UI.FileSidePaneSide.SetIndex(1);
    in.UI.FileSidePaneSize.Set(15);
    in.UI.FileLowPaneShow.Set(false);
    in.UI.FileLowPaneSize.Set(25);
    in.UI.FileLowPaneSplit.Set(60);
    in.UI.FileMainPaneSplit.Set(40);
    w.pane.Send({kv::kMsgOptions, 1, kv::PointerParam(&in)}, kv::Route::kWindowFirst);
    QCOMPARE(w.Side()->Dock(), kv::DockEdge::kRight);
    QCOMPARE(w.pane.SideTabs()->StripEdge(), kv::ui::kTabStripRight);
    QCOMPARE(w.Side()->width(), 1200 * 15 / 100);
    QVERIFY(!w.Low()->isVisible());
    // Dragged meanwhile, then written back.
    Drag(w.Side()->Divider(), QPoint(2, 20), QPoint(2 - 120, 20));
    kv::Options out;
    w.pane.Send({kv::kMsgOptions, 2, kv::PointerParam(&out)}, kv::Route::kWindowFirst);
    QCOMPARE(out.UI.FileSidePaneSize.Value(), 25);
    QVERIFY(out.UI.FileSidePaneShow.Value());
    QVERIFY(!out.UI.FileLowPaneShow.Value());
    QCOMPARE(out.UI.FileLowPaneSize.Value(), 25);
    QCOMPARE(out.UI.FileLowPaneSplit.Value(), 60);
    QCOMPARE(out.UI.FileMainPaneSplit.Value(), 40);
    // And applied to another window, the same layout.
    out.UI.FileSidePaneSide.SetIndex(1);
    Window other;
    other.pane.Send({kv::kMsgOptions, 1, kv::PointerParam(&out)}, kv::Route::kWindowFirst);
    QCOMPARE(InPane(other.pane, other.Side()), InPane(w.pane, w.Side()));
    QCOMPARE(InPane(other.pane, other.Main()), InPane(w.pane, w.Main()));
  }

  // A file window that closes leaves its layout in the application's
  // options: the next window comes up the same, within the run and, through
  // the options file written at exit, in the next run. At exit the shown
  // tab's layout is kept, not that of the tab that closes last.
  void LayoutKeptWhenWindowsClose() {
    QTemporaryDir folder;
    const QString file = kv::test::MakeDataFile(folder, "kept.bin", 16384);
    const kv::app::AppPaths paths = kv::test::TestPaths();
    PaneGeometry shown;
    QSize size;
    {
      kv::app::CApp app;
      QVERIFY(app.InitInstance({}, paths));
      kv::ui::VApp* window = app.MainWindow();
      QSignalSpy started(window, &kv::ui::VApp::startFinished);
      QVERIFY(started.wait(5000));
      window->resize(1300, 900);
      FilePane* pane = OpenAndSettle(window, file);
      QVERIFY(pane != nullptr);
      size = pane->size();
      const PaneGeometry defaults = GeometryOf(*pane);
      DragLayout(*pane, 140, 70, 200);
      const PaneGeometry dragged = GeometryOf(*pane);
      QVERIFY(dragged.side.width() > defaults.side.width() + 100);
      QVERIFY(dragged.low.height() > defaults.low.height() + 50);
      QVERIFY(dragged.first.width() < defaults.first.width() - 150);
      // Closed with its button's command, opened again: the dragged layout.
      QVERIFY(window->Command(kv::kCmdClose));
      QCOMPARE(window->Tabber()->Count(), 0);
      const kv::OptionsUI& kept = app.GetSession()->Options().UI;
      QCOMPARE(kept.FileSidePaneSize.Value(), dragged.layout.sideSize);
      QCOMPARE(kept.FileLowPaneSize.Value(), dragged.layout.lowSize);
      QCOMPARE(kept.FileLowPaneSplit.Value(), dragged.layout.lowSplit);
      pane = OpenAndSettle(window, file);
      QVERIFY(pane != nullptr);
      QCOMPARE(pane->size(), size);
      QCOMPARE(SameLayout(dragged, GeometryOf(*pane), size), QString());

      // A second tab with a layout of its own, then the first one shown
      // again: the program ends with the first one's layout.
      DragLayout(*pane, -100, 40, -150);
      shown = GeometryOf(*pane);
      QVERIFY(!SameLayout(shown, dragged, size).isEmpty());
      FilePane* other = OpenAndSettle(window, file);
      QVERIFY(other != nullptr && other != pane);
      // The options still hold what the first close wrote.
      QCOMPARE(SameLayout(dragged, GeometryOf(*other), size), QString());
      DragLayout(*other, 60, -30, 100);
      QVERIFY(!SameLayout(shown, GeometryOf(*other), size).isEmpty());
      QVERIFY(window->Tabber()->ActivateTab(0));
      QCOMPARE(window->Tabber()->ActiveWindow(), pane);
      QVERIFY(window->close());
      QCOMPARE(window->Tabber()->Count(), 0);
      QCOMPARE(kept.FileSidePaneSize.Value(), shown.layout.sideSize);
      QCOMPARE(kept.FileLowPaneSplit.Value(), shown.layout.lowSplit);
      QCOMPARE(app.ExitInstance(), 0);
    }
    // The next run reads the options file the exit wrote.
    QFile options(QString::fromStdString(paths.optionsPath));
    QVERIFY(options.open(QIODevice::ReadOnly));
    const QByteArray text = options.readAll();
    QVERIFY2(text.contains(QString("FileSidePaneSize=%1").arg(shown.layout.sideSize).toUtf8()), text.constData());
    kv::app::CApp app;
    QVERIFY(app.InitInstance({}, paths));
    kv::ui::VApp* window = app.MainWindow();
    QSignalSpy started(window, &kv::ui::VApp::startFinished);
    QVERIFY(started.wait(5000));
    window->resize(1300, 900);
    FilePane* pane = OpenAndSettle(window, file);
    QVERIFY(pane != nullptr);
    QCOMPARE(pane->size(), size);
    QCOMPARE(SameLayout(shown, GeometryOf(*pane), size), QString());
  }

  void EscapeAsksOnlyWhileParsing() {
    QTemporaryDir parsers;
    {
      QFile script(parsers.filePath("slow.lua"));
      QVERIFY(script.open(QIODevice::WriteOnly));
      script.write(kSlowParser);
    }
    QTemporaryDir files;
    const QString file = kv::test::MakeDataFile(files, "slow.bin", 4096);
    kv::app::CApp app;
    QVERIFY(app.InitInstance({file.toStdString()}, kv::app::AppPaths{std::string(), parsers.path().toStdString()}));
    kv::ui::VApp* window = app.MainWindow();
    kv::test::DialogAnswerer answerer(window, kv::test::DialogAnswerer::Accept);
    QSignalSpy started(window, &kv::ui::VApp::startFinished);
    QVERIFY(started.wait(10000));
    FilePane* pane = window->Tabber()->Window(0);
    QVERIFY(kv::ActivitiesOf(*pane->Document()).parse);
    QVERIFY(pane->Popup() != nullptr);

    // The question comes before any pane sees the key; No leaves the parse.
    EscapeCounter reached;
    pane->Popup()->CancelButton()->installEventFilter(&reached);
    QString asked;
    QTimer answer;
    answer.setInterval(10);
    connect(&answer, &QTimer::timeout, this, [&] {
      QMessageBox* box = window->AbortQuestion()->OpenBox();
      if (box == nullptr || !box->isVisible()) return;
      answer.stop();
      asked = box->text();
      box->button(QMessageBox::No)->click();
    });
    answer.start();
    QTest::keyClick(pane->Popup()->CancelButton(), Qt::Key_Escape);
    QCOMPARE(asked, QString("Do You want cancel parsing ?"));
    QCOMPARE(reached.count, 0);
    QVERIFY(!kv::ProcessAbortFlag().IsSet());
    QVERIFY(kv::ActivitiesOf(*pane->Document()).parse);

    QFile release(file + ".release");
    QVERIFY(release.open(QIODevice::WriteOnly));
    release.close();
    QTRY_VERIFY_WITH_TIMEOUT(!kv::ActivitiesOf(*pane->Document()).Any(), 20000);
    // Nothing runs: Escape is passed on to the pane that has it.
    EscapeCounter listing;
    pane->Listing()->installEventFilter(&listing);
    asked.clear();
    answer.start();
    QTest::keyClick(pane->Listing(), Qt::Key_Escape);
    QTest::qWait(50);
    answer.stop();
    QCOMPARE(listing.count, 1);
    QVERIFY(asked.isEmpty());
  }

  // The on-line comments button shows the pane beside the listing, level
  // with its rows, and is pushed while the pane is shown; again hides it.
  // The listing's own lines stay as the option has them.
  void OnlineCommentButtonShowsThePaneBesideTheListing() {
    Window window;
    kv::FileDocument& document = window.document.Doc();
    {
      kv::LockGuard guard(document.MarkupLock());
      document.OnlineComments().SetComment(0x401000, u"first line\nsecond line");
    }
    FilePane& pane = window.pane;
    kv::ui::FileDizaPane* listing = pane.Listing();
    listing->Refill();
    const int listingRows = listing->Page().Rows();
    BPane* online = pane.PaneById(212);
    QVERIFY(online != nullptr);
    QVERIFY(!online->isVisible());
    QVERIFY(!listing->Strip()->IsPushed(kv::kCmdShowOnlineComments));

    QVERIFY(pane.Command(kv::kCmdShowOnlineComments));
    QTest::qWait(100);  // the window's first show
    QVERIFY(online->isVisible());
    QVERIFY(listing->Strip()->IsPushed(kv::kCmdShowOnlineComments));
    const QRect beside = InPane(pane, online);
    QVERIFY2(beside.left() > InPane(pane, listing).right(), "the pane lies right of the listing");
    QVERIFY(beside.width() > 0);
    auto* comments = qobject_cast<kv::ui::FileOncommentPane*>(online->Content());
    QVERIFY(comments != nullptr);
    comments->AttachDocument(&document);  // the window's views get it with the document's attach message
    int shown = -1;
    for (int row = 0; row < static_cast<int>(comments->Texts().size()); ++row) {
      if (comments->Texts()[static_cast<std::size_t>(row)] == "first line") shown = row;
    }
    QVERIFY2(shown >= 0, "the comment's first line is on its address's row");
    QCOMPARE(listing->Page().Row(shown).position.address, kv::Address{0x401000});
    QCOMPARE(listing->Page().Rows(), listingRows);
    QVERIFY(pane.grab().save(QString(KORVANE_PICTURE_DIR) + "/file_window_online_comments.png"));

    QVERIFY(pane.Command(kv::kCmdShowOnlineComments));
    QApplication::processEvents();
    QVERIFY(!online->isVisible());
    QVERIFY(!listing->Strip()->IsPushed(kv::kCmdShowOnlineComments));
    QVERIFY(document.GetOptions().File.FileShowCommentOnline.Value());
  }

  void PicturesOfAWholeWindow() {
    kv::app::CApp app;
    QVERIFY(app.InitInstance({}, kv::test::TestPaths()));
    kv::ui::VApp* window = app.MainWindow();
    QSignalSpy started(window, &kv::ui::VApp::startFinished);
    QVERIFY(started.wait(5000));
    window->resize(1920, 1080);
    kv::test::DialogAnswerer answerer(window, kv::test::DialogAnswerer::Accept);
    const QString file = QFile::exists("/usr/bin/ls") ? "/usr/bin/ls" : "/bin/ls";
    QVERIFY(window->OpenFile(file, true));
    FilePane* pane = window->Tabber()->ActiveWindow();
    QVERIFY(pane != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(pane->Document()->IsReady(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!kv::ActivitiesOf(*pane->Document()).Any(), 20000);
    QTest::qWait(200);
    QVERIFY(!pane->SegmentRows().isEmpty());
    QVERIFY(pane->LogText().contains(QFileInfo(file).fileName()));
    const QString whole = QString(KORVANE_PICTURE_DIR) + "/file_window.png";
    QVERIFY(window->grab().save(whole));
    // The strips close up, three times their size.
    const auto closeUp = [](QWidget* widget, const QRect& part, const QString& name) {
      const QPixmap image = widget->grab(part);
      QVERIFY(image.scaled(image.size() * 3).save(QString(KORVANE_PICTURE_DIR) + "/" + name));
    };
    BTabber* side = pane->SideTabs();
    closeUp(side, QRect(0, 0, side->StripThickness() + 40, 420), "file_window_side_strip.png");
    closeUp(pane->DumpTabs(), QRect(0, pane->DumpTabs()->height() - 30, 200, 30), "file_window_dump_strip.png");
    closeUp(pane->LogTabs(), QRect(0, pane->LogTabs()->height() - 30, 250, 30), "file_window_log_strip.png");
    QVERIFY(pane->Command(kv::kCmdSidePane));
    QTest::qWait(100);
    QCOMPARE(pane->Listing()->width(), pane->width());
    const QString noSide = QString(KORVANE_PICTURE_DIR) + "/file_window_no_side.png";
    QVERIFY(window->grab().save(noSide));
    qInfo("pictures: %s %s", qPrintable(whole), qPrintable(noSide));
  }
};

QTEST_MAIN(FileWindowTest)
#include "file_window_test.moc"
