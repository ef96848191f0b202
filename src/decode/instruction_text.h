// Instruction text: one line for the last decoded DECODE_DATA.
//
// The line is an optional prefix word ("lock ", "rep ", "repne "), the
// mnemonic (or the error text "#GP", "#UD(64)", "#UD(err)"), and, when the
// instruction has operands, blanks up to column 13 followed by the operands
// separated by ",". Numbers are upper-case hexadecimal without suffix; the
// DecodeOptions copy in the record chooses signed and one-digit forms.
// Memory operands are bracketed parts: size keyword ("d,"), segment ("fs:"),
// base, index, scale ("*4") and displacement, e.g. "d,[esp][10]". Names of the
// document replace branch targets and displacements (NameLookup).
//
// The text is made into a fixed buffer without allocation, in one of two
// forms with the same characters: the wide form (GetText) is UTF-16 with the
// names as the document stores them; the narrow form is ASCII with the names
// in UTF-8. (Widening narrow text byte by byte would garble every name
// character above 0x7F.) Neither form ever writes past its buffer: longer
// text is cut (a buffer of 2048 units always holds a whole line).
#pragma once

#include "decode/decode_data.h"
#include "decode/decode_host.h"

namespace kv {

// The size of the engine's narrow and wide text buffers.
inline constexpr int kInstructionTextSize = 2048;

// Writes the text of record into out (capacity bytes, at least 1) with names
// from document (null: no names). Returns out.
const char* MakeInstructionText(const DECODE_DATA& record, char* out, int capacity,
                                const DecodeHost* document);

// GetText: the same text as UTF-16 into out (capacity units, at least 1).
// Returns out; *length (when given) gets the number of units before the
// terminator.
const char16_t* MakeInstructionTextW(const DECODE_DATA& record, char16_t* out, int capacity,
                                     const DecodeHost* document, int* length = nullptr);

}  // namespace kv
