// The formatted write and read statements over the format interpreter and the field editing.
#include "recordio/formatted.h"

#include "recordio/edit-input.h"
#include "recordio/edit-output.h"
#include "recordio/format-control.h"

namespace recordio {

namespace {

// Runs a statement by asking a FormatControl for a descriptor for each element and editing that
// element at once, so that fields and literals follow the order of the format. The action classes
// carry out what lies between descriptors, on the same FieldWriter or RecordSource that
// write_element and read_element use. A false from any step ends the statement there, with no
// further record step.
class WriteActions final : public FormatActions {
public:
    explicit WriteActions(RecordSink& sink) : fields(sink) {}

    bool literal(std::string_view text) override { return fields.place(text); }
    bool column_skip(std::int32_t n) override {
        fields.skip(n);
        return true;
    }
    bool record_break() override { return fields.end_record(); }

    FieldWriter fields;
};

// Code and item class must agree, as no value is converted: F5.1 on an integer gives five
// asterisks.
bool write_element(FieldWriter& fields, const Descriptor& desc, const Item& item, int k) {
    if (desc.code == FormatCode::i && item.cls == ItemClass::integer)
        return fields.integer_field(item.integer(k), desc.w, desc.d);
    if (desc.code == FormatCode::f && item.cls == ItemClass::real)
        return fields.real_f_field(item.real(k), desc.w, desc.d);
    if (desc.code == FormatCode::a && item.cls == ItemClass::character)
        return fields.text_field({item.chars(k), static_cast<std::size_t>(item.length)}, desc.w);
    return fields.place_asterisks(desc.w);
}

class ReadActions final : public FormatActions {
public:
    explicit ReadActions(RecordSource& s) : source(s) {}

    // Only the length counts: a literal of three characters passes over three, whatever they hold.
    bool literal(std::string_view text) override {
        return skip_characters(source, static_cast<std::int64_t>(text.size()));
    }
    bool column_skip(std::int32_t n) override { return skip_characters(source, n); }
    bool record_break() override { return source.next_record(); }

    RecordSource& source;
};

bool read_element(RecordSource& source, const Descriptor& desc, const Item& item, int k) {
    if (desc.code == FormatCode::i && item.cls == ItemClass::integer)
        return read_integer_field(source, item.integer(k), desc.w);
    if (desc.code == FormatCode::a && item.cls == ItemClass::character)
        return read_text_field(source, item.chars(k), item.length, desc.w);
    return skip_characters(source, desc.w);
}

}  // namespace

bool write_formatted(RecordSink& sink, FormatView fmt, std::span<const Item> items) {
    WriteActions actions(sink);
    FormatControl control(fmt);
    for (const Item& item : items) {
        for (int k = 0; k < item.count; ++k) {
            const Descriptor* desc = nullptr;
            if (!control.next(actions, desc)) return false;
            // No descriptor is left for this value, so it and the values after it are not written.
            // finish is not needed, because next has already walked to the end item.
            if (!desc) return actions.fields.end_record();
            if (!write_element(actions.fields, *desc, item, k)) return false;
        }
    }
    // With (' ', 2F10.5) and three values, the third begins a second record; finish finds a repeat
    // left and stops, and end_record closes that record.
    return control.finish(actions) && actions.fields.end_record();
}

bool read_formatted(RecordSource& source, FormatView fmt, std::span<const Item> items) {
    ReadActions actions(source);
    FormatControl control(fmt);
    for (const Item& item : items) {
        for (int k = 0; k < item.count; ++k) {
            const Descriptor* desc = nullptr;
            if (!control.next(actions, desc)) return false;
            if (!desc) return source.next_record();
            if (!read_element(source, *desc, item, k)) return false;
        }
    }
    // An empty list comes straight here: the items before the first data descriptor are still
    // performed, and a record is still passed over.
    return control.finish(actions) && source.next_record();
}

}  // namespace recordio
