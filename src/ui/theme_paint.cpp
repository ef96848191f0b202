/*
 * Turns theme slots and font requests into Qt values. A face name is matched, ignoring case,
 * against a short list of fixed-pitch faces to choose the style hint. A font that Qt resolves to
 * the wrong pitch is replaced by the system's fixed or general font at the same size and weight.
 */
#include "ui/theme_paint.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <array>

#include "config/color_theme.h"
#include "config/property.h"
#include "ui/qt_text.h"

namespace kv::ui {
namespace {

// Faces whose text lines up in columns.
constexpr std::array<std::u16string_view, 6> kFixedPitchFaces = {
    u"Consolas", u"Courier New", u"Courier", u"Lucida Console", u"Fixedsys", u"Terminal",
};

bool IsFixedPitchFace(std::u16string_view face) {
  for (std::u16string_view fixed : kFixedPitchFaces) {
    // The length check skips the conversion and compare for names that cannot match.
    if (face.size() == fixed.size() && QString::compare(ToQString(face), ToQString(fixed), Qt::CaseInsensitive) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

QColor ThemeColor(int slot) { return ToQColor(CurrentColorTheme().Color(slot)); }

QFont MakeFont(std::u16string_view face, int points, int weight) {
  const bool fixed = IsFixedPitchFace(face);
  QFont font(ToQString(face));
  font.setStyleHint(fixed ? QFont::TypeWriter : QFont::SansSerif);
  // A size of zero or less becomes 10 points. A weight below 1 becomes 400 and one above 1000
  // becomes 1000, so weight 0 gives 400 and 1200 gives 1000.
  font.setPointSize(points > 0 ? points : 10);
  font.setWeight(static_cast<QFont::Weight>(weight < 1 ? 400 : weight > 1000 ? 1000 : weight));
  // The style hint only counts when the family is missing entirely; a face
  // that matched something else of the wrong pitch is replaced by the
  // system's family of the right kind.
  if (QFontInfo(font).fixedPitch() != fixed) {
    QFont fallback = QFontDatabase::systemFont(fixed ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont);
    fallback.setPointSize(font.pointSize());
    fallback.setWeight(font.weight());
    return fallback;
  }
  return font;
}

QFont MakeFont(const PFont& font) {
  // Bold maps to weight 700, otherwise 400; italic is set afterwards because MakeFont has no
  // parameter for it.
  QFont made = MakeFont(font.Face(), font.Size(), font.Bold() ? 700 : 400);
  made.setItalic(font.Italic());
  return made;
}

QFont MakeFixedFont(FixedFace which) {
  switch (which) {
    case FixedFace::kFileTabs:
      return MakeFont(u"Helv", 8);
    case FixedFace::kMainTabs:
    case FixedFace::kPropertyGrid:
      return MakeFont(u"Helv", 9);
    case FixedFace::kStatusBar:
    case FixedFace::kFilterEdit:
      return MakeFont(u"Helv", 10);
    case FixedFace::kHexEdit:
      return MakeFont(u"Courier New", 10);
    case FixedFace::kFindEdit:
      return MakeFont(u"Arial", 10);
    case FixedFace::kTextWindow:
      return MakeFont(u"Courier", 10);
    case FixedFace::kDialog:
      return MakeFont(u"MS Sans Serif", 8);
  }
  // Reached only for a value outside the listed enumerators.
  return MakeFont(u"Helv", 9);
}

}  // namespace kv::ui
