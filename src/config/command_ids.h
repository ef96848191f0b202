// The command ids: every user action is one of these numbers, whether it
// comes from the main menu, a button strip, a clicked zone or a key table.
//
// The numbers are the program's own and stay fixed: button strips, key
// tables and saved layouts name commands by them. A command that the main
// window does not handle goes on to the tab strip, the active file window and
// its listing; a pane's own strip sends to that pane. Constants only.
#pragma once

#include <cstdint>

namespace kv {

// Log and result panes.
inline constexpr std::uint32_t kCmdCopyToClipboard = 101;
inline constexpr std::uint32_t kCmdLogClear = 102;
// Status bar: a field was clicked.
inline constexpr std::uint32_t kCmdStatusField = 213;
// File group: show or hide the side and the low pane (push buttons).
inline constexpr std::uint32_t kCmdSidePane = 220;
inline constexpr std::uint32_t kCmdLowPane = 230;
// Main menu; 301 on a file window's button closes that file.
inline constexpr std::uint32_t kCmdOpen = 301;
inline constexpr std::uint32_t kCmdClose = 302;
inline constexpr std::uint32_t kCmdOptions = 310;
// Tool group and the listing.
inline constexpr std::uint32_t kCmdGoTo = 311;
inline constexpr std::uint32_t kCmdGoBack = 312;
inline constexpr std::uint32_t kCmdBookmarkPrev = 321;
inline constexpr std::uint32_t kCmdBookmarkToggle = 322;
inline constexpr std::uint32_t kCmdBookmarkNext = 323;
inline constexpr std::uint32_t kCmdFindPrev = 331;
inline constexpr std::uint32_t kCmdFindNext = 332;
inline constexpr std::uint32_t kCmdFind = 333;
inline constexpr std::uint32_t kCmdReferences = 337;
// Maker group.
inline constexpr std::uint32_t kCmdName = 351;
inline constexpr std::uint32_t kCmdCode = 352;
inline constexpr std::uint32_t kCmdByte = 354;
inline constexpr std::uint32_t kCmdWord = 355;
inline constexpr std::uint32_t kCmdDword = 356;
inline constexpr std::uint32_t kCmdQword = 357;
inline constexpr std::uint32_t kCmdDump = 360;
inline constexpr std::uint32_t kCmdByteline = 361;
inline constexpr std::uint32_t kCmdAsciiz = 362;
inline constexpr std::uint32_t kCmdUnicode = 363;
// A code region starts at the cursor inside a code line (or such a start is
// taken back); reached by key only.
inline constexpr std::uint32_t kCmdRegionBreak = 364;
inline constexpr std::uint32_t kCmdCommentLine = 371;
inline constexpr std::uint32_t kCmdCommentOnline = 372;
// Listing strip.
inline constexpr std::uint32_t kCmdShowDumpBytes = 401;
inline constexpr std::uint32_t kCmdShowOnlineComments = 402;
inline constexpr std::uint32_t kCmdCollapse = 403;
// Dump strip.
inline constexpr std::uint32_t kCmdDumpAddressKind = 411;
inline constexpr std::uint32_t kCmdDumpTextLayout = 412;
// Parsing pop-up: ask to cancel the parse.
inline constexpr std::uint32_t kCmdCancelParse = 24305;

}  // namespace kv
