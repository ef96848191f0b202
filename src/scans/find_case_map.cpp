// Case maps built from the C library's Unicode tables under C.UTF-8.
#include "scans/find_case_map.h"

#include <locale.h>
#include <wctype.h>

#include <memory>

namespace kv {

namespace {

// Each table maps every 16-bit unit, surrogates included, so any unit can index it directly; the
// two tables together take 256 KiB.
struct CaseMaps {
  char16_t upper[65536];
  char16_t lower[65536];

  CaseMaps() {
    // When the C.UTF-8 locale cannot be created, newlocale gives a null locale and the loop falls
    // back to the ASCII-only mapping below.
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    for (unsigned u = 0; u < 65536; ++u) {
      upper[u] = static_cast<char16_t>(u);
      lower[u] = static_cast<char16_t>(u);
      if (u >= 0xD800 && u <= 0xDFFF) continue;
      if (utf8 != static_cast<locale_t>(nullptr)) {
        const wint_t up = towupper_l(static_cast<wint_t>(u), utf8);
        const wint_t low = towlower_l(static_cast<wint_t>(u), utf8);
        // A mapping above 0xFFFF cannot be held in one UTF-16 unit, so that unit keeps its
        // identity entry.
        if (up <= 0xFFFF) upper[u] = static_cast<char16_t>(up);
        if (low <= 0xFFFF) lower[u] = static_cast<char16_t>(low);
      } else if (u >= u'a' && u <= u'z') {
        upper[u] = static_cast<char16_t>(u - 32);
      } else if (u >= u'A' && u <= u'Z') {
        lower[u] = static_cast<char16_t>(u + 32);
      }
    }
    if (utf8 != static_cast<locale_t>(nullptr)) freelocale(utf8);
  }
};

const CaseMaps& Maps() {
  // The function-local static is built once, on the first call from any thread, and then only
  // read.
  static const std::unique_ptr<CaseMaps> maps = std::make_unique<CaseMaps>();
  return *maps;
}

}  // namespace

const char16_t* UpperCaseMap() { return Maps().upper; }
const char16_t* LowerCaseMap() { return Maps().lower; }

}  // namespace kv
