// The format interpreter's walk: the next-descriptor operation in waiting and final mode.
#include "recordio/format-control.h"

namespace recordio {

bool FormatControl::walk(FormatActions& actions, FormatItem& item, Stop& stop) {
    for (;;) {
        if (!decode_item(fmt_, position_, item)) {
            stop = Stop::malformed;
            return true;
        }
        switch (item.code) {
            case FormatCode::literal: {
                const std::string_view text(
                    reinterpret_cast<const char*>(fmt_.bytes + item.text_offset),
                    static_cast<std::size_t>(item.parameters[0]));
                if (!actions.literal(text)) return false;
                break;
            }
            case FormatCode::column_skip:
                if (!actions.column_skip(item.parameter_count > 0 ? item.parameters[0] : 0))
                    return false;
                break;
            case FormatCode::record_break:
                if (!actions.record_break()) return false;
                break;
            case FormatCode::end: stop = Stop::end; return true;
            default: stop = Stop::data; return true;
        }
        position_ = item.next;
    }
}

bool FormatControl::next(FormatActions& actions, const Descriptor*& found) {
    found = nullptr;
    if (current_.repeat > 0 && --current_.repeat > 0) {
        found = &current_;
        return true;
    }
    for (;;) {
        FormatItem item;
        Stop stop{};
        if (!walk(actions, item, stop)) return false;
        if (stop == Stop::malformed) return true;
        if (stop == Stop::end) {
            if (!served_) return true;
            served_ = false;
            if (!actions.record_break()) return false;
            position_ = item.resume;
            continue;
        }
        // Subtle: repeat, w and d are reset before the parameters fill them, in stored order.
        current_ = Descriptor{item.code, 0, 0, 1};
        int k = 0;
        if (item.has_repeat) current_.repeat = item.parameters[k++];
        if (k < item.parameter_count) current_.w = item.parameters[k++];
        if (k < item.parameter_count) current_.d = item.parameters[k++];
        position_ = item.next;
        served_ = true;
        found = &current_;
        return true;
    }
}

bool FormatControl::finish(FormatActions& actions) {
    if (current_.repeat > 0 && --current_.repeat > 0) return true;
    FormatItem item;
    Stop stop{};
    return walk(actions, item, stop);
}

}  // namespace recordio
