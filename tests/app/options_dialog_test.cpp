// The options dialog headless: the in-place editors of its grid (Escape in
// a drop list, the hexadecimal edit line, a number out of range, the colour
// chooser), the buttons while an editor is open, and the three ways out of
// the dialog through the main window's command: Cancel changes nothing,
// Apply reaches the open file window's listing and status bar, save as
// defaults writes the options file.
//
// Editors and the dialog run their own event loops; the tests act inside
// them from timers that wait for the widget to appear.
#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QTemporaryDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app_test_support.h"
#include "config/command_ids.h"
#include "config/property.h"
#include "config/property_section.h"
#include "document/file_document.h"
#include "session/activities.h"
#include "session/session.h"
#include "ui/file_pane.h"
#include "ui/file_status_bar.h"
#include "ui/file_tabber.h"
#include "ui/theme_paint.h"
#include "ui/listing/file_diza_pane.h"
#include "ui/property/b_property_view.h"
#include "ui/property/d_property.h"
#include "ui/property/drop_list.h"
#include "ui/property/edit_line.h"
#include "ui/property/tab_view.h"
#include "ui/qt_text.h"
#include "ui/v_app.h"

using kv::ui::BPropertyView;
using kv::ui::DProperty;
using kv::ui::DropList;
using kv::ui::EditLine;

namespace {

constexpr std::int32_t kListed = kv::BProperty::kListed;

class Sample : public kv::TPropertySection<Sample> {
 public:
  Sample() : TPropertySection(u"Sample", kv::PColor::Rgb(255, 0, 0)) {}

  kv::PBool Show{*this, kListed, u"Show", true};
  kv::PList Order{*this, kListed, u"Order", u"LE|BE|PDP", 0};
  kv::PInt Hidden{*this, 0, u"", 3, 0, 7};
  kv::PInt Length{*this, kListed, u"Length", 4096, 8, 65536};
  kv::PInt Shift{*this, kListed, u"Shift", 1, 0, 7};
  kv::PColor Back{*this, kListed, u"Back", kv::PColor::Rgb(232, 232, 255)};
  kv::PFont Font{*this, kListed, u"Font", u"Consolas", 9, false, false};
  kv::PDir Folder{*this, kListed, u"Folder", u"$\\Savers"};
};

// Runs step every 10 ms from the event loop until it returns true. After
// 5 s a step that never acted gives up: it closes what could hold a loop
// open (Escape to the focus, popups and modal windows) and counts a miss.
int misses = 0;
// What went wrong inside a step (a step cannot return through QVERIFY).
QStringList failures;
void Expect(bool ok, const QString& what) {
  if (!ok) failures << what;
}

void Until(std::function<bool()> step) {
  auto* timer = new QTimer;
  auto* started = new QElapsedTimer;
  started->start();
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, started, step] {
    bool done = step();
    if (!done && started->elapsed() > 5000) {
      ++misses;
      if (QWidget* focus = QApplication::focusWidget()) QTest::keyClick(focus, Qt::Key_Escape);
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      done = true;
    }
    if (done) {
      timer->stop();
      timer->deleteLater();
      delete started;
    }
  });
  timer->start();
}

DropList* OpenList(BPropertyView& view) {
  auto* list = view.viewport()->findChild<DropList*>("DropList");
  return list != nullptr && list->view()->isVisible() ? list : nullptr;
}

EditLine* OpenEdit(QWidget* parent) {
  auto* edit = parent->findChild<EditLine*>("EditLine");
  return edit != nullptr && edit->isVisible() ? edit : nullptr;
}

template <typename Dialog>
Dialog* Modal() {
  return qobject_cast<Dialog*>(QApplication::activeModalWidget());
}

int RowOf(const BPropertyView& view, std::u16string_view name) {
  for (int row = 0; row < view.RowCount(); ++row) {
    if (std::u16string_view(view.Row(row)->Name()) == name) return row;
  }
  return -1;
}

// A click in the middle of a row's value cell (returns when its editor has
// ended).
void ClickValue(BPropertyView& view, int row) {
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.ValueCell(row).center());
}

// Keys for the open list of view, then nothing more.
void KeysToList(BPropertyView& view, QList<Qt::Key> keys) {
  Until([&view, keys] {
    DropList* list = OpenList(view);
    if (list == nullptr) return false;
    for (const Qt::Key key : keys) QTest::keyClick(list->view(), key);
    return true;
  });
}

QString Picture(const QString& name) { return QString(KORVANE_PICTURE_DIR) + "/" + name; }

// The main window with a file open and idle.
struct OpenProgram {
  kv::app::CApp app;
  kv::ui::VApp* window = nullptr;
  kv::ui::FilePane* pane = nullptr;

  bool Start(bool withFile) {
    if (!app.InitInstance({}, kv::test::TestPaths())) return false;
    window = app.MainWindow();
    QSignalSpy started(window, &kv::ui::VApp::startFinished);
    if (!started.wait(5000)) return false;
    window->resize(1200, 800);
    window->show();
    if (!withFile) return true;
    kv::test::DialogAnswerer answerer(window, kv::test::DialogAnswerer::Accept);
    const QString file = QFile::exists("/bin/ls") ? "/bin/ls" : QString();
    if (file.isEmpty() || !window->OpenFile(file, true)) return false;
    pane = window->Tabber()->ActiveWindow();
    if (pane == nullptr) return false;
    return QTest::qWaitFor([&] { return pane->Document()->IsReady() && !kv::ActivitiesOf(*pane->Document()).Any(); },
                           30000);
  }
};

}  // namespace

class OptionsDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    misses = 0;
    failures.clear();
  }
  void cleanup() {
    QCOMPARE(misses, 0);
    QCOMPARE(failures, QStringList());
  }

  // Escape after moving the highlight keeps the old item; Enter takes the
  // highlighted one. For a list, a flag and a number short enough to list.
  void dropListsTakeOnlyAChosenItem_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<Qt::Key>>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("changed");
    QTest::newRow("list, Escape") << "Order" << QList<Qt::Key>{Qt::Key_Down, Qt::Key_Escape} << "LE" << false;
    QTest::newRow("list, Enter") << "Order" << QList<Qt::Key>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << "PDP"
                                 << true;
    QTest::newRow("list, Enter on the same") << "Order" << QList<Qt::Key>{Qt::Key_Return} << "LE" << false;
    QTest::newRow("flag, Escape") << "Show" << QList<Qt::Key>{Qt::Key_Up, Qt::Key_Escape} << "enable" << false;
    QTest::newRow("flag, Enter") << "Show" << QList<Qt::Key>{Qt::Key_Up, Qt::Key_Return} << "disable" << true;
    QTest::newRow("number, Enter") << "Shift" << QList<Qt::Key>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << "3"
                                   << true;
    QTest::newRow("number, Escape") << "Shift" << QList<Qt::Key>{Qt::Key_Down, Qt::Key_Escape} << "1" << false;
  }
  void dropListsTakeOnlyAChosenItem() {
    QFETCH(QString, name);
    QFETCH(QList<Qt::Key>, keys);
    QFETCH(QString, text);
    QFETCH(bool, changed);
    Sample section;
    BPropertyView view(section);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const int row = RowOf(view, kv::ui::ToStringW(name));
    QVERIFY(row >= 0);
    QSignalSpy finished(&view, &BPropertyView::editFinished);
    KeysToList(view, keys);
    ClickValue(view, row);
    QCOMPARE(kv::ui::ToQString(view.Row(row)->Text()), text);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), changed);
    QCOMPARE(view.Changed(), changed);
    QVERIFY(!view.Editing());
  }

  // Only hexadecimal digits and Backspace are typed; Escape gives the text
  // back unchanged; a click on another widget is swallowed meanwhile.
  void hexEditLineRefusesOtherKeys() {
    QWidget host;
    host.resize(300, 80);
    auto* other = new QPushButton("other", &host);
    other->setGeometry(10, 40, 80, 30);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QSignalSpy clicked(other, &QPushButton::clicked);

    QString text = "ab";
    Until([&] {
      EditLine* edit = OpenEdit(&host);
      if (edit == nullptr) return false;
      QTest::keyClick(edit, Qt::Key_End);
      QTest::keyClicks(edit, "1g2Z-fA? ");
      Expect(edit->text() == "ab12fA", "typed: " + edit->text());
      QTest::keyClick(edit, Qt::Key_Backspace);
      QTest::mouseClick(other, Qt::LeftButton);
      QTest::keyClicks(edit, "x9");
      QTest::keyClick(edit, Qt::Key_Return);
      return true;
    });
    QVERIFY(EditLine::Run(&host, QRect(10, 5, 200, 24), text, {true}));
    QCOMPARE(text, QString("ab12f9"));
    QCOMPARE(clicked.count(), 0);

    Until([&] {
      EditLine* edit = OpenEdit(&host);
      if (edit == nullptr) return false;
      QTest::keyClicks(edit, "ff");
      QTest::keyClick(edit, Qt::Key_Escape);
      return true;
    });
    QVERIFY(!EditLine::Run(&host, QRect(10, 5, 200, 24), text, {true}));
    QCOMPARE(text, QString("ab12f9"));
  }

  // 5 and 70000 are outside 8..65536: the message, Retry reopens the edit,
  // Cancel keeps the value; an accepted number changes it.
  void numberOutOfRangeShowsTheMessageAndKeepsTheValue() {
    Sample section;
    BPropertyView view(section);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const int row = RowOf(view, u"Length");
    QStringList messages;
    // Each step types into the next edit line or answers the next message.
    struct Step {
      QString typed;                          // into the edit line
      QMessageBox::StandardButton answer;  // to the message that follows (NoButton: none)
    };
    const QList<Step> steps = {{"5", QMessageBox::Retry}, {"70000", QMessageBox::Cancel}};
    auto next = std::make_shared<int>(0);
    auto typing = std::make_shared<bool>(true);
    std::function<bool()> step = [&, next, typing]() -> bool {
      if (*next >= steps.size()) return true;
      if (*typing) {
        EditLine* edit = OpenEdit(view.viewport());
        if (edit == nullptr) return false;
        edit->selectAll();
        QTest::keyClicks(edit, steps[*next].typed);
        *typing = false;
        QTest::keyClick(edit, Qt::Key_Return);
        return false;
      }
      auto* box = Modal<QMessageBox>();
      if (box == nullptr) return false;
      messages << box->text();
      box->button(steps[*next].answer)->click();
      *typing = true;
      ++*next;
      return *next >= steps.size();
    };
    Until(step);
    ClickValue(view, row);
    QCOMPARE(messages, QStringList({"The number out range [8,65536]", "The number out range [8,65536]"}));
    QCOMPARE(section.Length.Value(), 4096);
    QVERIFY(!view.Changed());

    Until([&] {
      EditLine* edit = OpenEdit(view.viewport());
      if (edit == nullptr) return false;
      Expect(edit->text() == "4096", "offered: " + edit->text());
      edit->selectAll();
      QTest::keyClicks(edit, "300");
      QTest::keyClick(edit, Qt::Key_Return);
      return true;
    });
    ClickValue(view, row);
    QCOMPARE(section.Length.Value(), 300);
    QVERIFY(view.Changed());
  }

  // The colour chooser opens with the current colour; OK stores the chosen
  // one and the cell is filled with it.
  void colourCellUsesTheChooser() {
    Sample section;
    BPropertyView view(section);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const int row = RowOf(view, u"Back");
    QColor offered;
    Until([&] {
      auto* chooser = Modal<QColorDialog>();
      if (chooser == nullptr) return false;
      offered = chooser->currentColor();
      chooser->setCurrentColor(QColor(10, 20, 30));
      chooser->accept();
      return true;
    });
    ClickValue(view, row);
    QCOMPARE(offered, QColor(232, 232, 255));
    QCOMPARE(section.Back.Color(), kv::PColor::Rgb(10, 20, 30));
    QTRY_COMPARE(view.viewport()->grab().toImage().pixelColor(view.ValueCell(row).center()), QColor(10, 20, 30));
  }

  // The font chooser opens with the property's font and its answer is
  // stored (size in points, italic); a folder's button opens the folder
  // chooser, a click beside it edits the text.
  void fontAndFolderUseTheirChoosers() {
    Sample section;
    BPropertyView view(section);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    int offeredSize = 0;
    Until([&] {
      auto* chooser = Modal<QFontDialog>();
      if (chooser == nullptr) return false;
      offeredSize = chooser->currentFont().pointSize();
      QFont font = chooser->currentFont();
      font.setPointSize(14);
      font.setItalic(true);
      chooser->setCurrentFont(font);
      chooser->accept();
      return true;
    });
    ClickValue(view, RowOf(view, u"Font"));
    QCOMPARE(offeredSize, 9);
    QCOMPARE(section.Font.Size(), 14);
    QVERIFY(section.Font.Italic());
    QVERIFY(!section.Font.Bold());

    const int folder = RowOf(view, u"Folder");
    const QRect cell = view.ValueCell(folder);
    QTemporaryDir chosen;
    Until([&] {
      auto* chooser = Modal<QFileDialog>();
      if (chooser == nullptr) return false;
      chooser->setDirectory(chosen.path());
      chooser->selectFile(chosen.path());
      static_cast<QDialog*>(chooser)->accept();
      return true;
    });
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.right() - 3, cell.center().y()));
    QCOMPARE(kv::ui::ToQString(section.Folder.Text()), chosen.path());

    Until([&] {
      EditLine* edit = OpenEdit(view.viewport());
      if (edit == nullptr) return false;
      Expect(edit->geometry().right() < cell.right() - 10, "the edit covers the button");
      edit->selectAll();
      QTest::keyClicks(edit, "$/Other");
      QTest::keyClick(edit, Qt::Key_Return);
      return true;
    });
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.left() + 20, cell.center().y()));
    QCOMPARE(kv::ui::ToQString(section.Folder.Text()), QString("$/Other"));
    QVERIFY(view.Changed());
  }

  // No document: the application's options are edited. A change followed by
  // Cancel, and one followed by Escape, leave them as they were.
  void cancelChangesNothing() {
    OpenProgram program;
    QVERIFY(program.Start(false));
    kv::AppOptions& options = program.app.GetSession()->Options();
    for (const bool escape : {false, true}) {
      bool checked = false;
      Until([&] {
        DProperty* dialog = Modal<DProperty>();
        if (dialog == nullptr) return false;
        BPropertyView* file = dialog->View(0);
        KeysToList(*file, {Qt::Key_Up, Qt::Key_Return});
        ClickValue(*file, RowOf(*file, u"FileShowDumpBytes"));
        Expect(file->Row(RowOf(*file, u"FileShowDumpBytes"))->Text() == u"disable", "not changed to disable");
        Expect(dialog->ApplyButton()->isEnabled(), "Apply not enabled after a change");
        if (escape) {
          QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
          QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
        }
        checked = true;
        return true;
      });
      QVERIFY(program.window->Command(kv::kCmdOptions));
      QVERIFY(checked);
      QVERIFY(options.File.FileShowDumpBytes.Value());
    }
  }

  // With a file open its options are edited: the layout of the dialog, the
  // buttons while an editor is open, then Apply; the file window's status
  // bar shows the new code page and its listing the new background, while
  // the application's options keep theirs.
  void applyReachesTheOpenFileWindow() {
    OpenProgram program;
    QVERIFY(program.Start(true));
    kv::FileDocument* document = program.pane->Document();
    kv::ui::FileDizaPane* listing = program.pane->Listing();
    const QPoint blank(listing->width() - 30, listing->height() - 40);
    QCOMPARE(listing->grab().toImage().pixelColor(blank), QColor(232, 232, 255));
    QCOMPARE(program.pane->StatusBar()->FieldText(kv::kStatusCodepageField), QString("ANSI"));

    bool checked = false;
    Until([&] {
      DProperty* dialog = Modal<DProperty>();
      if (dialog == nullptr || !dialog->isVisible()) return false;
      // Six tabs in the order of the options, each with its section's strip.
      const QStringList captions = {"File", "UI", "UIColors", "CodeColors", "Fonts", "SaveData"};
      const QList<QColor> strips = {QColor(255, 24, 24), QColor(255, 48, 48), QColor(255, 72, 72),
                                    QColor(255, 96, 96), QColor(255, 112, 112), QColor(255, 128, 128)};
      Expect(dialog->Tabs()->count() == captions.size(), "tab count");
      for (int i = 0; i < captions.size() && i < dialog->Tabs()->count(); ++i) {
        Expect(dialog->Tabs()->tabText(i) == captions[i], "caption " + dialog->Tabs()->tabText(i));
        Expect(dialog->Tabs()->StripColor(i) == strips[i], "strip of " + captions[i]);
        Expect(dialog->findChild<BPropertyView*>(QString::number(100 + i)) == dialog->View(i), "id of " + captions[i]);
      }
      Expect(dialog->width() == 480, QString("width %1").arg(dialog->width()));
      // CodeColors, the longest section, fits without scrolling.
      Expect(!dialog->View(3)->ValueCell(14).isNull(), "CodeColors scrolls");
      Expect(!dialog->ApplyButton()->isEnabled(), "Apply enabled at first");
      Expect(dialog->CancelButton()->isDefault(), "Cancel is not the default");
      Expect(dialog->DefaultsButton()->objectName() == "6", "defaults id");
      Expect(QTest::qWaitForWindowExposed(dialog), "dialog not shown");

      BPropertyView* file = dialog->View(0);
      const int codepage = RowOf(*file, u"StringCodepage");
      bool heldWhileOpen = false;
      Until([&] {
        DropList* list = OpenList(*file);
        if (list == nullptr) return false;
        heldWhileOpen = !dialog->ApplyButton()->isEnabled() && !dialog->CancelButton()->isEnabled();
        dialog->grab().save(Picture("options_dialog_editing.png"));
        QTest::keyClick(list->view(), Qt::Key_Down);
        QTest::keyClick(list->view(), Qt::Key_Down);
        QTest::keyClick(list->view(), Qt::Key_Return);
        return true;
      });
      ClickValue(*file, codepage);
      Expect(heldWhileOpen, "Apply or Cancel enabled while the list was open");
      Expect(dialog->ApplyButton()->isEnabled() && dialog->CancelButton()->isEnabled(), "buttons after the edit");
      dialog->grab().save(Picture("options_dialog_file.png"));

      dialog->Tabs()->setCurrentIndex(3);
      BPropertyView* colors = dialog->View(3);
      Until([&] {
        auto* chooser = Modal<QColorDialog>();
        if (chooser == nullptr) return false;
        chooser->setCurrentColor(QColor(200, 230, 200));
        chooser->accept();
        return true;
      });
      ClickValue(*colors, RowOf(*colors, u"CodeBk"));
      dialog->grab().save(Picture("options_dialog_colors.png"));
      dialog->Tabs()->setCurrentIndex(4);
      dialog->grab().save(Picture("options_dialog_fonts.png"));
      dialog->Tabs()->setCurrentIndex(5);
      dialog->grab().save(Picture("options_dialog_folders.png"));
      QTest::mouseClick(dialog->ApplyButton(), Qt::LeftButton);
      checked = true;
      return true;
    });
    QVERIFY(program.window->Command(kv::kCmdOptions));
    QVERIFY(checked);
    QCOMPARE(document->GetOptions().File.StringCodepage.Index(), 2);
    QCOMPARE(document->GetOptions().CodeColors.CodeBk.Color(), kv::PColor::Rgb(200, 230, 200));
    QCOMPARE(program.app.GetSession()->Options().File.StringCodepage.Index(), 0);
    QCOMPARE(program.pane->StatusBar()->FieldText(kv::kStatusCodepageField), QString("UTF8"));
    QTRY_COMPARE(listing->grab().toImage().pixelColor(blank), QColor(200, 230, 200));
  }

  // Save as defaults: the application's options take the change and the
  // options file is written with it, keeping what else it held.
  void saveAsDefaultsWritesTheOptionsFile() {
    OpenProgram program;
    QVERIFY(program.Start(false));
    kv::Session& session = *program.app.GetSession();
    const QString path = QString::fromStdString(session.OptionsPath());
    Until([&] {
      DProperty* dialog = Modal<DProperty>();
      if (dialog == nullptr) return false;
      dialog->Tabs()->setCurrentIndex(1);
      BPropertyView* ui = dialog->View(1);
      KeysToList(*ui, {Qt::Key_Down, Qt::Key_Return});
      ClickValue(*ui, RowOf(*ui, u"FileSidePaneSide"));
      QTest::mouseClick(dialog->DefaultsButton(), Qt::LeftButton);
      return true;
    });
    QVERIFY(program.window->Command(kv::kCmdOptions));
    QCOMPARE(session.Options().UI.FileSidePaneSide.Index(), 1);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY2(text.contains("\nFileSidePaneSide=Right\n"), qPrintable(text));
    QVERIFY2(text.contains("SaveFileData=Never"), qPrintable(text));
    QVERIFY(text.startsWith("Version=1"));
  }
};

QTEST_MAIN(OptionsDialogTest)
#include "options_dialog_test.moc"
