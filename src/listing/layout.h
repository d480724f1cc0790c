// The layout of the records that a compiled format writes when every data field has its value:
// for each record its length, its literal text and skipped columns, and its I and F fields with
// their columns, all taken from the format's items while the program is compiled.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "recordio/format-code.h"

namespace listing {

// An I or F field: its first column (counted from 1), its width and, for F, its digits after
// the point.
struct Field {
    recordio::FormatCode code{};
    std::size_t first = 0;
    std::size_t width = 0;
    int decimals = 0;

    friend constexpr bool operator==(const Field&, const Field&) = default;
};

// Columns that hold no field: literal text (adjacent literals of a format joined), or skipped
// columns, which a written record holds as blanks.
struct Piece {
    std::size_t first = 0;
    std::size_t length = 0;
    bool skipped = false;
    std::size_t offset = 0;  // literal text: where it begins among the layout's characters
};

// One record of a layout, seen in the layout it belongs to.
struct Record {
    std::size_t length = 0;
    std::span<const Piece> pieces;  // in the order of their columns
    std::span<const Field> fields;  // in the order of their columns
    const char* chars = nullptr;

    // The literal text of piece k (none for skipped columns).
    constexpr std::string_view text(std::size_t k) const {
        return {chars + pieces[k].offset, pieces[k].skipped ? 0 : pieces[k].length};
    }

    // Whether `record` has this length and every piece in its columns: the literal text, or
    // blanks where columns are skipped. The fields are not looked at.
    constexpr bool frames(std::string_view record) const {
        if (record.size() != length) return false;
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            const std::string_view columns = record.substr(pieces[k].first - 1, pieces[k].length);
            if (pieces[k].skipped ? columns.find_first_not_of(' ') != std::string_view::npos
                                  : columns != text(k))
                return false;
        }
        return true;
    }
};

namespace layout_walk {

// Where a record's pieces and fields lie in the layout's arrays.
struct RecordSpan {
    std::size_t length = 0;
    std::size_t first_piece = 0, piece_count = 0;
    std::size_t first_field = 0, field_count = 0;
};

struct Size {
    std::size_t chars = 0, pieces = 0, fields = 0, records = 0;
};

// Collects a layout into its arrays; with none it only counts.
struct Sink {
    char* chars = nullptr;
    Piece* pieces = nullptr;
    Field* fields = nullptr;
    RecordSpan* records = nullptr;
    Size size;

    constexpr void character(char c) {
        if (chars) chars[size.chars] = c;
        ++size.chars;
    }
    constexpr void piece(const Piece& p) {
        if (pieces) pieces[size.pieces] = p;
        ++size.pieces;
    }
    constexpr void widen_last_piece(std::size_t n) {
        if (pieces) pieces[size.pieces - 1].length += n;
    }
    constexpr void field(const Field& f) {
        if (fields) fields[size.fields] = f;
        ++size.fields;
    }
    constexpr void record(const RecordSpan& r) {
        if (records) records[size.records] = r;
        ++size.records;
    }
};

// Follows the items from the first to the end as a write does when it has a value for every
// field: columns count from 1 in each record; skipped columns count only when something is
// written after them, as a record does not end in the blanks of a skip.
consteval Size walk(recordio::FormatView fmt, Sink out = {}) {
    using recordio::FormatCode;
    RecordSpan record;
    std::size_t column = 1;
    std::size_t skipped = 0;
    bool after_text = false;  // the last piece of the record is literal text ending at column
    const auto begin_record = [&] {
        record = {0, out.size.pieces, 0, out.size.fields, 0};
        column = 1;
        skipped = 0;
        after_text = false;
    };
    const auto end_record = [&] {
        record.length = column - 1;
        record.piece_count = out.size.pieces - record.first_piece;
        record.field_count = out.size.fields - record.first_field;
        out.record(record);
    };
    // Columns skipped before what is written next.
    const auto place_skipped = [&] {
        if (skipped == 0) return;
        out.piece({column, skipped, true, 0});
        column += skipped;
        skipped = 0;
        after_text = false;
    };
    begin_record();
    for (std::size_t k = 0; fmt.items[k].code != FormatCode::end; ++k) {
        const recordio::FormatItem& item = fmt.items[k];
        switch (item.code) {
            case FormatCode::literal: {
                const auto length = static_cast<std::size_t>(item.parameters[0]);
                if (length == 0) break;
                place_skipped();
                if (after_text)
                    out.widen_last_piece(length);
                else
                    out.piece({column, length, false, out.size.chars});
                for (std::size_t c = 0; c < length; ++c)
                    out.character(static_cast<char>(fmt.bytes[item.text_offset + c]));
                column += length;
                after_text = true;
                break;
            }
            case FormatCode::i:
            case FormatCode::f: {
                const int p = item.has_repeat ? 1 : 0;
                const std::int32_t repeat = item.has_repeat ? item.parameters[0] : 1;
                const auto width = static_cast<std::size_t>(item.parameters[p]);
                const int decimals = item.code == FormatCode::f ? item.parameters[p + 1] : 0;
                for (std::int32_t r = 0; r < repeat; ++r) {
                    place_skipped();
                    out.field({item.code, column, width, decimals});
                    column += width;
                }
                after_text = false;
                break;
            }
            case FormatCode::column_skip:
                skipped += static_cast<std::size_t>(item.parameters[0]);
                break;
            case FormatCode::record_break:
                end_record();
                begin_record();
                break;
            default: throw "a layout holds literal text, skipped columns, I and F fields only";
        }
    }
    end_record();
    return out.size;
}

}  // namespace layout_walk

// The layout of one compiled format: its records, from the first.
template <layout_walk::Size S>
struct Layout {
    std::array<char, S.chars> chars{};
    std::array<Piece, S.pieces> pieces{};
    std::array<Field, S.fields> fields{};
    std::array<layout_walk::RecordSpan, S.records> spans{};

    static constexpr std::size_t record_count = S.records;

    constexpr Record record(std::size_t k) const {
        const layout_walk::RecordSpan& s = spans[k];
        return {s.length,
                {pieces.data() + s.first_piece, s.piece_count},
                {fields.data() + s.first_field, s.field_count},
                chars.data()};
    }
};

template <const auto& Format>
consteval Layout<layout_walk::walk(Format)> layout_of() {
    Layout<layout_walk::walk(Format)> layout;
    layout_walk::walk(Format, {layout.chars.data(), layout.pieces.data(), layout.fields.data(),
                               layout.spans.data(), {}});
    return layout;
}

// The layout of a compiled format, as a constant: `listing::layout<row_fmt>.record(0)`.
template <const auto& Format>
inline constexpr auto layout = layout_of<Format>();

}  // namespace listing
