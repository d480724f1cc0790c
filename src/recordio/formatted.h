// The formatted write and read statements: a compiled format walked over a list of items, the
// records going to a sink or coming from a source.
#pragma once

#include <span>

#include "recordio/channel.h"
#include "recordio/format-code.h"
#include "recordio/item.h"

namespace recordio {

// Writes every element of every item by the format's next data descriptor (I for an integer, F
// for a real, A for a text), then the literals and record breaks up to the next data descriptor
// or the end of the format, and ends the last record. A descriptor that does not suit its item
// fills its w columns with asterisks. Returns false when the statement has ended.
bool write_formatted(RecordSink& sink, FormatView fmt, std::span<const Item> items);

// Reads every element of every item by the format's next data descriptor (A into a text, I into
// an integer), follows the format to its end or its next data descriptor, then passes over the
// rest of the record, so that the next read begins with the next record. A descriptor that does
// not suit its item passes over its w characters and leaves the item as it was. Returns false
// when the statement has ended; a failed field leaves its item as it was.
bool read_formatted(RecordSource& source, FormatView fmt, std::span<const Item> items);

}  // namespace recordio
