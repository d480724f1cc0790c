// The format interpreter: walks a compiled format one item at a time, handing back the data
// descriptor for each waiting value and calling back for literals, column skips and record
// breaks. It never sees a record itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "recordio/format-code.h"

namespace recordio {

// The current data descriptor: for F, d is the digits after the point; for I, the minimum digit
// count (1 when the descriptor gives none); w is 0 when the descriptor gives no width.
struct Descriptor {
    FormatCode code = FormatCode::end;
    std::int32_t repeat = 0;
    std::int32_t w = 0;
    std::int32_t d = 1;
};

// What a statement does with the items that are not data descriptors. Each returns false when
// the statement has ended.
class FormatActions {
public:
    virtual bool literal(std::string_view text) = 0;
    virtual bool column_skip(std::int32_t n) = 0;
    virtual bool record_break() = 0;

protected:
    ~FormatActions() = default;
};

// One statement's walk of its format, from the first item; never shared between statements.
class FormatControl {
public:
    explicit FormatControl(FormatView fmt) : fmt_(fmt) {}
    FormatControl(const FormatControl&) = delete;
    FormatControl& operator=(const FormatControl&) = delete;

    // Waiting mode: a value waits for its descriptor. Performs the items before the next data
    // descriptor and sets `found` to it, or to null when the format has no data descriptor left
    // to serve the value. Returns false when the statement has ended.
    //
    // Past the end of the format with values still waiting, the walk ends the record and
    // resumes where the end item's back offset leads (the first item in every compiled
    // format); a format that served no value since it last resumed stops instead.
    bool next(FormatActions& actions, const Descriptor*& found);

    // Final mode, after the last value: performs the literals, column skips and record breaks up
    // to the next data descriptor or the end of the format. A repeat that still has values to
    // serve stops it at once. Returns false when the statement has ended.
    bool finish(FormatActions& actions);

private:
    enum class Stop { data, end, ended };
    // Performs the non-data items from the current item on; stops at a data item or at the end
    // item (item_ on it either way), or when the statement has ended.
    Stop walk(FormatActions& actions);

    FormatView fmt_;
    std::size_t position_ = 0;  // index of the current item
    const FormatItem* item_ = nullptr;
    Descriptor current_{};
    bool served_ = false;  // a value was served since the start or the last resumption
};

// A format whose bytes come from elsewhere (not compiled into the program), decoded and checked
// once so that it is walked as a compiled one is.
class DecodedFormat {
public:
    // Nothing when the bytes are not a whole, well-formed format of this system.
    static std::optional<DecodedFormat> decode(std::span<const std::uint8_t> bytes);
    FormatView view() const { return {bytes_.data(), bytes_.size(), items_.data()}; }
    operator FormatView() const { return view(); }

private:
    std::vector<std::uint8_t> bytes_;
    std::vector<FormatItem> items_;
};

}  // namespace recordio
