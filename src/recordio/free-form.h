// The free-form records: the read of values without a format and the write of short messages.
#pragma once

#include <span>

#include "recordio/channel.h"
#include "recordio/item.h"

namespace recordio {

// Reads one value for every element of the items, in list order, from the records of source.
// Values are separated by blanks, tabs, line ends or a comma (a comma may join a blank before
// it); an empty value leaves its element unchanged; n*value gives the value to n elements and
// n* gives n empty values; a slash leaves every element after it unchanged. A real or integer
// element takes a plain value; a character element also takes a 'quoted' one ('' stands for an
// apostrophe) or a (parenthesized) one, and is filled from the left and padded with blanks.
// Repeat counts above 32767 are held as 32767. The rest of the record in which the last value
// ended is passed over, so the next read begins at the following record.
// Returns false when the statement has ended: a failure raised here (a malformed value, see
// Failure) or by the source. Elements assigned before a failure keep their new values.
bool read_free(RecordSource& source, std::span<const Item> items);

// Writes one record: a blank (the carriage-control character), then the items directly one
// after another: a text as it stands, trailing blanks included; an integer right-justified in
// 11 columns; a real as the shortest text that reads back as its value, right-justified in 15
// columns. Returns false when the statement has ended.
bool write_free(RecordSink& sink, std::span<const Item> items);

}  // namespace recordio
