/*
 * Drives the status bar of a file window. The constructor centres the fields from the data-order
 * field on. AttachDocument fills the data-order and code-page fields from the document's options
 * and lays the fields out. OnMessage turns the document messages that the window passes on into a
 * relayout, a lamp update or new options. LayoutFields asks the core's StatusFieldWidths for every
 * field's width, measuring text in the bar's font, and PaintOver draws the lit lamps over the lamp
 * field. Without an attached document, layout counts the address width and file size as zero.
 */
#include "ui/file_status_bar.h"

#include <QPainter>

#include "config/options.h"
#include "document/file_document.h"
#include "document/messages.h"
#include "ui/lamp_image.h"
#include "ui/qt_text.h"
#include "ui/theme_paint.h"

namespace kv::ui {

FileStatusBar::FileStatusBar(QWidget* parent) : BStatusBar(kStatusFieldCount, kStatusMessageField, parent) {
  setObjectName("status");
  setMouseTracking(true);
  // Only the fields from the data-order field to the last are centred; the messages and lamp
  // fields before it keep the base bar's alignment.
  for (int i = kStatusDataOrderField; i < kStatusFieldCount; ++i) {
    MutableField(i).alignment = Qt::AlignHCenter | Qt::AlignVCenter;
  }
}

void FileStatusBar::AttachDocument(FileDocument* document) {
  document_ = document;
  // A null document empties the fields and the lamps, and document_ stays null, so later layouts
  // use zero address width and file size.
  if (document == nullptr) {
    ClearFields();
    return;
  }
  SetFieldText(kStatusDataOrderField, ToQString(StatusDataOrderText(document->GetOptions())));
  SetFieldText(kStatusCodepageField, ToQString(StatusCodepageText(document->GetOptions())));
  // The fields are laid out again at once, because the address width and file size now come from
  // the new document.
  LayoutFields(width(), height());
}

void FileStatusBar::ClearFields() {
  // The lamps are reset before the base clears the texts, so the next PaintOver finds no lit lamp
  // to draw.
  lamps_.Clear();
  BStatusBar::ClearFields();
}

void FileStatusBar::ApplyOptions(const Options& options) {
  SetBarFont(MakeFont(options.Fonts.StatusFont));
  SetHighlightColors(ToQColor(options.UIColors.StatusbarHighlight.Color()), ThemeColor(43));
  SetFieldText(kStatusDataOrderField, ToQString(StatusDataOrderText(options)));
  SetFieldText(kStatusCodepageField, ToQString(StatusCodepageText(options)));
}

void FileStatusBar::OnMessage(const Message& message, int findSlot) {
  switch (message.id) {
    case kMsgSegments:
      if ((message.wParam & 0xFF) == 1 && (message.wParam & (1u << 30)) != 0) LayoutFields(width(), height());
      break;
    case kMsgParseRun:
    case kMsgReferScan:
    case kMsgStringScan:
    case kMsgFind:
      // The lamps report whether this message changed one; only then is the bar repainted, and at
      // once, because repaint does not wait for the event loop.
      if (lamps_.OnMessage(message, findSlot)) repaint();
      break;
    case kMsgOptions:
      // lParam is read as a pointer to Options only when wParam is 1 and lParam is non-zero; other
      // options messages leave the bar as it is.
      if (message.wParam == 1 && message.lParam != 0) ApplyOptions(*ParamPointer<Options>(message.lParam));
      break;
    default:
      break;
  }
}

void FileStatusBar::ShowCursorAddress(const QString& text) { SetFieldText(kStatusAddressField, text); }

void FileStatusBar::ShowSelection(std::optional<std::pair<QString, std::int64_t>> selection) {
  if (!selection) {
    SetFieldText(kStatusSelectionField, QString());
    return;
  }
  // The core gets a view of the QString's UTF-16 code units and its length, without a copy; the
  // view is only used during this call, while selection is alive.
  SetFieldText(kStatusSelectionField,
               ToQString(StatusSelectionText(
                   std::u16string_view(reinterpret_cast<const char16_t*>(selection->first.utf16()),
                                       static_cast<std::size_t>(selection->first.size())),
                   selection->second)));
}

void FileStatusBar::LayoutFields(int width, int) {
  // A zero width leaves the fields' widths as they were.
  if (width == 0) return;
  const int addressWidth = document_ != nullptr ? document_->AddressWidth() : 0;
  const std::int64_t fileSize = document_ != nullptr ? document_->FileSize() : 0;
  const QFontMetrics metrics = fontMetrics();
  // The core chooses each field's width from the bar width, the lamp size, the address width and
  // the file size; the callback measures a candidate text in the bar's current font.
  const auto widths = StatusFieldWidths(width, kLampSize, addressWidth, fileSize, [&](std::u16string_view text) {
    return metrics.horizontalAdvance(ToQString(text));
  });
  for (int i = 0; i < kStatusFieldCount; ++i) MutableField(i).width = widths[i];
  update();
}

void FileStatusBar::PaintOver(QPainter& painter, const QRect& client) {
  const int x1 = Field(kStatusLampField).left;
  // A lamp field whose left edge is 0 is treated as not laid out, and no lamp is drawn.
  if (x1 == 0) return;
  const auto lit = lamps_.LampSlots();
  for (int lamp = 0; lamp < kStatusLampCount; ++lamp) {
    if (!lit[lamp]) continue;
    // Lamps start 3 pixels into the field, kLampSize wide and 1 pixel apart. With a kLampSize of
    // 16, lamp 2 starts at x1 + 3 + 34.
    const int left = x1 + 3 + lamp * (kLampSize + 1);
    // Each lit slot holds the theme colour index for its lamp, and the lamp is centred over the
    // whole client height.
    LampIcons().DrawCentered(painter, left, client.top(), left + kLampSize, client.bottom() + 1, ThemeColor(*lit[lamp]));
  }
}

bool FileStatusBar::FieldTip(int field, int x, QString* tip, int* id) const {
  if (field != kStatusLampField) return false;
  // x is the offset inside the lamp field; StatusLampAt gives no lamp where none is drawn, and
  // then there is no tip.
  const std::optional<int> lamp = StatusLampAt(x, kLampSize);
  if (!lamp) return false;
  *id = StatusLampTipId(*lamp);
  *tip = ToQString(StatusLampTip(*lamp));
  return true;
}

QString FileStatusBar::TipAt(int field, int x) const {
  QString tip;
  // TipAt drops the tip id that FieldTip also fills.
  int id = 0;
  return FieldTip(field, x, &tip, &id) ? tip : QString();
}

}  // namespace kv::ui
