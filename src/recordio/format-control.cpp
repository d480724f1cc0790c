// The format interpreter's walk: the next-descriptor operation in waiting and final mode.
#include "recordio/format-control.h"

namespace recordio {

// Steps through a format's items by index and hands control back only at a data descriptor, at the
// end item or when the statement has ended. Both next and finish rest on walk, which starts at
// position_ and leaves item_ on the item that stopped it. A data item is copied into current_, so
// its repeats are served from there without walking again. finish must follow the last next, since
// it takes one more off the same repeat.
inline FormatControl::Stop FormatControl::walk(FormatActions& actions) {
    for (;;) {
        item_ = &fmt_.items[position_];
        switch (item_->code) {
            case FormatCode::literal: {
                const std::string_view text(
                    reinterpret_cast<const char*>(fmt_.bytes + item_->text_offset),
                    static_cast<std::size_t>(item_->parameters[0]));
                if (!actions.literal(text)) return Stop::ended;
                break;
            }
            case FormatCode::column_skip:
                if (!actions.column_skip(item_->parameter_count > 0 ? item_->parameters[0] : 0))
                    return Stop::ended;
                break;
            case FormatCode::record_break:
                if (!actions.record_break()) return Stop::ended;
                break;
            case FormatCode::end: return Stop::end;
            default: return Stop::data;
        }
        position_ = item_->next;
    }
}

bool FormatControl::next(FormatActions& actions, const Descriptor*& found) {
    found = nullptr;
    // Takes off the value served last. For 2F10.5 the repeat starts at 2, drops to 1 and serves a
    // second value, then drops to 0 and walks on.
    if (current_.repeat > 0 && --current_.repeat > 0) {
        found = &current_;
        return true;
    }
    for (;;) {
        switch (walk(actions)) {
            case Stop::ended: return false;
            case Stop::end:
                // Without this stop, a format with no data descriptor, such as (' '), would loop
                // forever while a value waits.
                if (!served_) return true;
                served_ = false;
                if (!actions.record_break()) return false;
                position_ = item_->resume;
                continue;
            case Stop::data: break;
        }
        // Subtle: repeat, w and d are reset before the parameters fill them, in stored order.
        current_ = Descriptor{item_->code, 0, 0, 1};
        int k = 0;
        if (item_->has_repeat) current_.repeat = item_->parameters[k++];
        if (k < item_->parameter_count) current_.w = item_->parameters[k++];
        if (k < item_->parameter_count) current_.d = item_->parameters[k++];
        // Steps past the descriptor now, or the next walk would stop on it again.
        position_ = item_->next;
        served_ = true;
        found = &current_;
        return true;
    }
}

bool FormatControl::finish(FormatActions& actions) {
    if (current_.repeat > 0 && --current_.repeat > 0) return true;
    return walk(actions) != Stop::ended;
}

std::optional<DecodedFormat> DecodedFormat::decode(std::span<const std::uint8_t> bytes) {
    // This pass checks and counts, so failing bytes allocate nothing. Items hold offsets, not
    // pointers, so they suit the copied bytes.
    const std::size_t count = decode_items(bytes.data(), bytes.size());
    if (count == 0) return std::nullopt;
    DecodedFormat f;
    f.bytes_.assign(bytes.begin(), bytes.end());
    f.items_.resize(count);
    decode_items(f.bytes_.data(), f.bytes_.size(), f.items_.data());
    return f;
}

}  // namespace recordio
