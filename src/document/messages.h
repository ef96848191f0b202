// The internal messages between documents, activities and panes.
//
// Every notification of the program travels as one of these numbers, in the
// range 0x5E00-0x5E24, with two arguments (wParam, lParam) whose meaning the
// table beside each number gives. A pointer argument is carried in lParam as
// an integer (PointerParam / ParamPointer). The numbers are the same for the
// Qt windows, the command-line front end and the tests.
#pragma once

#include <cstdint>

namespace kv {

// Start-up posted once to the main window: open the command-line files.
inline constexpr std::uint32_t kMsgStart = 0x5E00;
// The main window moved; lParam: y in the high, x in the low 16 bits.
inline constexpr std::uint32_t kMsgMainWindowMoved = 0x5E01;
// Document attached (wParam 1) or detached (0); lParam: the document.
inline constexpr std::uint32_t kMsgDocumentAttach = 0x5E08;
// Address space changed; wParam 1 plus the bits below; lParam: the document.
inline constexpr std::uint32_t kMsgSegments = 0x5E09;
// Parse run starting (wParam 1) or finished (0); lParam: the document.
inline constexpr std::uint32_t kMsgParseRun = 0x5E0B;
// A parser returned; wParam: which parser (0 main, 1 second); lParam: the runner.
inline constexpr std::uint32_t kMsgParserDone = 0x5E0C;
// The reference scan named another thousand addresses; wParam: the
// document's automatic name count. The names pane repaints. A message of its
// own, so that nothing that shows whether the scan runs reads it.
inline constexpr std::uint32_t kMsgNamesAdded = 0x5E0A;
// Reference scan running (1) or stopped (0).
inline constexpr std::uint32_t kMsgReferScan = 0x5E0D;
// String scan running (1) or stopped (0).
inline constexpr std::uint32_t kMsgStringScan = 0x5E0E;
// Find running (1) or stopped (0); lParam: the find.
inline constexpr std::uint32_t kMsgFind = 0x5E0F;
// Cursor address changed; wParam 1 when valid; lParam: the document.
inline constexpr std::uint32_t kMsgCursorAddress = 0x5E10;
// Current line moved (0) or selection grew (1); lParam: the listing window.
inline constexpr std::uint32_t kMsgCurrentLine = 0x5E11;
// Go to an address: wParam the high, lParam the low 32 bits.
inline constexpr std::uint32_t kMsgGoToAddress = 0x5E13;
// A region takes a display word; lParam: address and display word.
inline constexpr std::uint32_t kMsgShowAs = 0x5E14;
// Apply (1) or store (2) options; lParam: the Options object.
inline constexpr std::uint32_t kMsgOptions = 0x5E20;
// Lay out a child pane; wParam 1 to repaint; lParam: the layout rectangle.
inline constexpr std::uint32_t kMsgLayout = 0x5E24;

inline constexpr std::uint32_t kMsgFirst = 0x5E00;
inline constexpr std::uint32_t kMsgLast = 0x5E24;

// Bits of kMsgSegments' wParam besides the 1.
inline constexpr std::uint64_t kSegmentsWidthGrew = std::uint64_t{1} << 30;
inline constexpr std::uint64_t kSegmentsFirst = std::uint64_t{1} << 31;

}  // namespace kv
