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
// The text is made into a fixed narrow buffer without allocation; names are
// UTF-8 in it, everything else ASCII. The wide form decodes that UTF-8 into
// UTF-16, so names arrive unchanged. Neither form ever writes past its
// buffer: longer text is cut (a 2048-byte buffer always holds a whole line).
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

// GetText: the narrow text made in a local buffer of kInstructionTextSize
// bytes, then decoded into out (capacity units, at least 1). Returns out.
const char16_t* MakeInstructionTextW(const DECODE_DATA& record, char16_t* out, int capacity,
                                     const DecodeHost* document);

}  // namespace kv
