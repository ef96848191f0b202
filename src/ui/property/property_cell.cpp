/*
 * Dispatches painting and in-place editing by the property's concrete kind through chains of
 * dynamic_cast. Each editor returns true only when the property's value actually changed. Lists
 * and edit lines run nested loops over the cell, and colours, fonts and folders open modal Qt
 * choosers. Order in the chains matters: PDir is handled through PString's functions, so it must
 * be tested before PString, or folders would lose their button.
 */
#include "ui/property/property_cell.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <cmath>

#include "config/property.h"
#include "config/property_edit.h"
#include "ui/property/drop_list.h"
#include "ui/property/edit_line.h"
#include "ui/qt_text.h"
#include "ui/theme_paint.h"

namespace kv::ui {
namespace {

constexpr int kTextInset = 4;
constexpr int kLightEdgeSlot = 3;
constexpr int kDarkEdgeSlot = 2;

// The font a PFont describes; a bold face is drawn semi-bold.
QFont FontOf(const PFont& property) {
  // Weight 600 instead of 700 gives the semi-bold look; 400 is normal.
  QFont font = MakeFont(property.Face(), property.Size(), property.Bold() ? 600 : 400);
  font.setItalic(property.Italic());
  return font;
}

void DrawText(const QString& text, QPainter& painter, const QRect& cell) {
  painter.fillRect(cell, ThemeColor(kGridValueSlot));
  const QRect inner = cell.adjusted(kTextInset, 0, -kTextInset, 0);
  // A cell 8 pixels wide or less gets only its background.
  if (inner.width() <= 0) return;
  painter.setPen(ThemeColor(kGridTextSlot));
  // Text too wide for the inner rectangle is cut at the right with an ellipsis.
  const QString shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, inner.width());
  painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

QRect ButtonRect(const QRect& cell) {
  // QRect::right() is left + width - 1, hence the + 1. For a cell at left 100 and width 200,
  // right() is 299 and the button starts at 300 - kDirButtonWidth.
  return QRect(cell.right() + 1 - kDirButtonWidth, cell.top(), kDirButtonWidth, cell.height());
}

// A raised edge (light above and left, dark below and right), or the
// reverse while pressed.
void DrawButton(QPainter& painter, const QRect& button, bool down) {
  painter.fillRect(button, ThemeColor(kGridValueSlot));
  const QColor light = ThemeColor(kLightEdgeSlot);
  const QColor dark = ThemeColor(kDarkEdgeSlot);
  painter.setPen(down ? dark : light);
  painter.drawLine(button.topLeft(), button.topRight());
  painter.drawLine(button.topLeft(), button.bottomLeft());
  painter.setPen(down ? light : dark);
  painter.drawLine(button.bottomLeft(), button.bottomRight());
  painter.drawLine(button.topRight(), button.bottomRight());
  painter.setPen(ThemeColor(kGridTextSlot));
}

// The list over the cell; chosen is the current text on entry.
bool ChooseFromList(QWidget* grid, const QRect& cell, const StringW& items, QString& chosen) {
  return DropList::Run(grid, cell, ToQString(items), chosen);
}

bool EditInt(PInt& property, QWidget* grid, const QRect& cell, int lineHeight) {
  // 768 is used when the grid has no screen.
  const int screenHeight = grid->screen() != nullptr ? grid->screen()->geometry().height() : 768;
  QString text = ToQString(property.Text());
  // IntUsesList decides from the screen and row heights whether the numbers are offered as a list
  // or typed.
  if (IntUsesList(property, screenHeight, lineHeight)) {
    if (!ChooseFromList(grid, cell, IntItems(property), text)) return false;
    bool changed = false;
    EnterInt(property, ToStringW(text), &changed);
    return changed;
  }
  // A typed value that EnterInt does not take shows the range message. Retry reopens the line with
  // the text as typed, and Cancel gives false.
  for (;;) {
    if (!EditLine::Run(grid, cell, text, {})) return false;
    bool changed = false;
    if (EnterInt(property, ToStringW(text), &changed) == IntEntry::kTaken) return changed;
    QMessageBox box(QMessageBox::Warning, "Options", ToQString(IntRangeMessage(property)),
                    QMessageBox::Retry | QMessageBox::Cancel, grid);
    box.setObjectName("rangeMessage");
    if (box.exec() != QMessageBox::Retry) return false;
  }
}

bool EditText(PString& property, QWidget* grid, const QRect& cell) {
  QString text = ToQString(property.Text());
  // EnterString runs only when the edit was accepted with Enter.
  return EditLine::Run(grid, cell, text, {}) && EnterString(property, ToStringW(text));
}

bool EditColor(PColor& property, QWidget* grid) {
  const QColor chosen = QColorDialog::getColor(ToQColor(property.Color()), grid, "Color");
  // An invalid colour means the chooser was cancelled.
  if (!chosen.isValid()) return false;
  const std::uint32_t color = PColor::Rgb(chosen.red(), chosen.green(), chosen.blue());
  // Choosing the same colour counts as no change.
  if (color == property.Color()) return false;
  property.Set(color);
  return true;
}

bool EditFont(PFont& property, QWidget* grid) {
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, FontOf(property), grid, "Font");
  if (!ok) return false;
  // The size is stored in tenths of a point: 10.5 pt becomes 105.
  const int tenths = static_cast<int>(std::lround(chosen.pointSizeF() * 10));
  bool changed = false;
  ChooseFont(property, ToStringW(chosen.family()), tenths, chosen.italic(), chosen.weight(), &changed);
  return changed;
}

bool EditFolder(PDir& property, QWidget* grid) {
  const QString chosen = QFileDialog::getExistingDirectory(grid, "Folder", ToQString(property.Expanded()));
  // An empty string means the folder chooser was cancelled.
  return !chosen.isEmpty() && EnterString(property, ToStringW(chosen));
}

}  // namespace

void DrawValue(const BProperty& property, QPainter& painter, const QRect& cell, bool buttonDown) {
  // save and restore keep font and pen changes from leaking into the grid's later painting.
  painter.save();
  if (const auto* color = dynamic_cast<const PColor*>(&property)) {
    painter.fillRect(cell, ToQColor(color->Color()));
  } else if (const auto* font = dynamic_cast<const PFont*>(&property)) {
    painter.setFont(FontOf(*font));
    DrawText(ToQString(property.Text()), painter, cell);
  } else if (dynamic_cast<const PDir*>(&property) != nullptr) {
    const QRect button = ButtonRect(cell);
    DrawText(ToQString(property.Text()), painter, cell.adjusted(0, 0, -kDirButtonWidth, 0));
    DrawButton(painter, button, buttonDown);
    // The "..." moves one pixel down and right while the button is pressed, matching the sunken
    // edge.
    painter.drawText(button.translated(buttonDown ? 1 : 0, buttonDown ? 1 : 0), Qt::AlignCenter, "...");
  } else {
    DrawText(ToQString(property.Text()), painter, cell);
  }
  painter.restore();
}

bool OnButton(const BProperty& property, const QRect& cell, const QPoint& click) {
  // Only folder cells have a button; click.x() - cell.left() makes the position relative to the
  // cell.
  return dynamic_cast<const PDir*>(&property) != nullptr && cell.contains(click) &&
         OnDirButton(cell.width(), click.x() - cell.left());
}

bool Edit(BProperty& property, QWidget* grid, const QRect& cell, const QPoint& click, int lineHeight) {
  if (auto* flag = dynamic_cast<PBool*>(&property)) {
    QString text = ToQString(flag->Text());
    // Booleans are picked from the fixed kBoolItems list.
    return ChooseFromList(grid, cell, StringW(kBoolItems), text) && ChooseBool(*flag, ToStringW(text));
  }
  if (auto* number = dynamic_cast<PInt*>(&property)) return EditInt(*number, grid, cell, lineHeight);
  if (auto* list = dynamic_cast<PList*>(&property)) {
    QString text = ToQString(list->Text());
    return ChooseFromList(grid, cell, list->Items(), text) && ChooseItem(*list, ToStringW(text));
  }
  if (auto* color = dynamic_cast<PColor*>(&property)) return EditColor(*color, grid);
  if (auto* font = dynamic_cast<PFont*>(&property)) return EditFont(*font, grid);
  // Checked before PString, which would also match a PDir.
  if (auto* folder = dynamic_cast<PDir*>(&property)) {
    if (OnButton(property, cell, click)) return EditFolder(*folder, grid);
    // The text part leaves the button uncovered.
    return EditText(*folder, grid, cell.adjusted(0, 0, -kDirButtonWidth, 0));
  }
  if (auto* text = dynamic_cast<PString*>(&property)) return EditText(*text, grid, cell);
  return false;  // PWindowPos and the like: not editable
}

}  // namespace kv::ui
