// Input editing: the characters of a record's field turned into the value of a text (Aw, A) or
// an integer (Iw) item.
#pragma once

#include <cstdint>

#include "recordio/channel.h"

namespace recordio {

// Passes over up to n characters of the current record, stopping at its end.
bool skip_characters(RecordSource& source, std::int64_t n);

// Aw input into a text variable of `length` characters (w = 0: plain A, w = length). A wider
// field passes over w - length characters and stores the next length; a narrower one stores w
// characters and blanks the rest. The record end ends the field: what was not read is blank,
// and the whole variable is blank when the end comes while characters are being passed over.
// The variable is changed only when the field has been read.
bool read_text_field(RecordSource& source, char* text, std::int32_t length, std::int32_t w);

// Iw input: up to w characters, fewer at the record end, and a comma ends the field (it is
// taken with it). Blanks and tabs are ignored; what remains is an optional sign and decimal
// digits, and no digit at all reads as 0. Any other character, or a second sign, fails with
// invalid_integer (F6101); a value outside the 32-bit range with integer_overflow (F6100), the
// form being checked first. On a failure value keeps what it held.
bool read_integer_field(RecordSource& source, std::int32_t& value, std::int32_t w);

}  // namespace recordio
