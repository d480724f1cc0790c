// The reader of a results file: every record taken apart by the columns plovek writes it in and
// checked against the header, the echo records and the listing that a complete run leaves.
#include "informe/results-file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <optional>

#include "listing/formats.h"
#include "listing/inner-nodes.h"
#include "listing/layout.h"

namespace informe {
namespace {

using recordio::FormatCode;

// The records as plovek writes them, taken from its formats.
constexpr auto& header_layout = listing::layout<listing::header_fmt>;
constexpr auto& heading_layout = listing::layout<listing::heading_fmt>;
// record() returns views into the layout constant, which has static storage, so these values stay
// valid for the whole run.
constexpr listing::Record echo_record = listing::layout<listing::echo_fmt>.record(0);
constexpr listing::Record row_record = listing::layout<listing::row_fmt>.record(0);
constexpr std::size_t ca_n_index = 3;  // the header record of CA and N, counted from 0
constexpr listing::Record ca_n_record = header_layout.record(ca_n_index);
constexpr listing::Record count_record = heading_layout.record(0);

// A record of literal text alone.
constexpr bool is_text(const listing::Record& r) {
    // The one piece must span the whole record. It cannot be skipped columns, since the layout
    // places a skip when something is written after it, so text(0) is then the complete record.
    return r.fields.empty() && r.pieces.size() == 1 && r.pieces[0].length == r.length;
}

// Number and order count too: code, first column, width and decimals must agree field by field,
// through the defaulted == of listing::Field.
constexpr bool has_fields(const listing::Record& r, std::initializer_list<listing::Field> fields) {
    return std::ranges::equal(r.fields, fields);
}

// The layout that the reading and its messages below take for granted.
static_assert(header_layout.record_count == 10 && heading_layout.record_count == 3);
// With this checked at compile time, read_results can compare a record with text(0) and know that
// the whole record was compared. A format changed to hold a field in one of these records stops
// the build here.
static_assert([] {
    for (std::size_t k = 0; k < header_layout.record_count; ++k)
        if (k != ca_n_index && !is_text(header_layout.record(k))) return false;
    return is_text(heading_layout.record(1)) && is_text(heading_layout.record(2));
}());
// A blank, then CA and N, or CT and CC, in F10.5.
static_assert(ca_n_record.length == 21 &&
              has_fields(ca_n_record, {{FormatCode::f, 2, 10, 5}, {FormatCode::f, 12, 10, 5}}));
// CT stands in columns 2-11 and CC in 12-21; read_results relies on this order when it takes
// fields[0] and fields[1].
static_assert(echo_record.length == 21 &&
              has_fields(echo_record, {{FormatCode::f, 2, 10, 5}, {FormatCode::f, 12, 10, 5}}));
// The node count in I2 between two texts.
static_assert(count_record.pieces.size() == 2 &&
              has_fields(count_record, {{FormatCode::i, count_record.pieces[0].length + 1, 2, 0}}));
// A blank, the node in I10, its potential in F10.6, 5 blanks, the two nodes in 2I5 and the
// voltage in F10.6.
static_assert(row_record.length == 46 && row_record.pieces.size() == 2 &&
              row_record.pieces[1].skipped && row_record.pieces[1].length == 5 &&
              has_fields(row_record, {{FormatCode::i, 2, 10, 0},
                                      {FormatCode::f, 12, 10, 6},
                                      {FormatCode::i, 27, 5, 0},
                                      {FormatCode::i, 32, 5, 0},
                                      {FormatCode::f, 37, 10, 6}}));

// Not for ca_n_index, where text(0) is just the blank before CA.
constexpr std::string_view header_text(std::size_t k) { return header_layout.record(k).text(0); }
// This text tells the listing from one more echo record in read_results; together with the text
// after the count it also rebuilds the expected heading for the message.
constexpr std::string_view heading_before_count = count_record.text(0);
constexpr std::string_view heading_after_count = count_record.text(1);

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The value none can occur for the last record alone, when the bytes end without a line feed.
enum class Ending { crlf, lf, none };

// The text is a view into the bytes given to Records, so a Record must not outlive them. Lines
// count from 1, as FileError expects.
struct Record {
    std::string_view text;  // without its line end
    Ending ending = Ending::none;
    int line = 0;
};

// Hands out the records of the file one by one, each with the line end it had.
class Records {
public:
    explicit Records(std::string_view bytes) : bytes_(bytes) {}

    // A file whose last byte is a line feed is at its end right after it; no empty record follows.
    bool at_end() const { return pos_ == bytes_.size(); }
    int lines_read() const { return line_; }

    // Leaves the position as it was, so read_results can look at a record and still take it later.
    // For the bytes "AB\r\n" at position 0 the line feed is at 3 and a CR stands before it, so the
    // text is the 2 bytes "AB" and the ending is crlf.
    std::optional<Record> peek() const {
        if (at_end()) return std::nullopt;
        Record r;
        r.line = line_ + 1;
        const std::size_t lf = bytes_.find('\n', pos_);
        if (lf == std::string_view::npos) {
            r.text = bytes_.substr(pos_);
            r.ending = Ending::none;
        } else if (lf > pos_ && bytes_[lf - 1] == '\r') {
            // The test lf > pos_ keeps the look at the previous byte inside this record; an empty
            // record at the start of the file has no such byte.
            r.text = bytes_.substr(pos_, lf - 1 - pos_);
            r.ending = Ending::crlf;
        } else {
            r.text = bytes_.substr(pos_, lf - pos_);
            r.ending = Ending::lf;
        }
        return r;
    }

    // Repeats the search of peek and moves past the line feed, or to the end when there is none.
    // It would count a line even at the end, so take calls it after peek has found a record.
    void skip() {
        const std::size_t lf = bytes_.find('\n', pos_);
        pos_ = lf == std::string_view::npos ? bytes_.size() : lf + 1;
        ++line_;
    }

    // The next record, which must exist; `what` names it for the message when the file ends.
    Record take(std::string_view what) {
        std::optional<Record> r = peek();
        if (!r) {
            // The number is the one that the absent record would have had.
            throw FileError(line_ + 1, "fin del archivo: falta " + std::string(what) +
                                           "; el archivo esta cortado");
        }
        skip();
        return *r;
    }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
    int line_ = 0;
};

// Tells a file cut inside its last record from one whose line ends are different. After the first
// record, read_results calls this before it looks at the columns, so a cut record is reported as
// cut and not as malformed.
void require_crlf(const Record& r) {
    if (r.ending == Ending::none) {
        throw FileError(r.line, "el archivo termina dentro de este registro, sin CR LF; "
                                "el archivo esta cortado");
    }
    if (r.ending == Ending::lf) {
        throw FileError(r.line, "el registro termina en LF sin CR; los registros de un archivo "
                                "de resultados terminan en CR LF");
    }
}

// Both ends are included: first 12 and width 10 give "columnas 12-21".
std::string columns(std::size_t first, std::size_t width) {
    return "columnas " + std::to_string(first) + "-" + std::to_string(first + width - 1);
}

// Field columns count from 1 and string positions from 0. The record must have passed frames,
// which fixes its length, so that the field lies inside it.
std::string_view field_of(const Record& r, const listing::Field& field) {
    return r.text.substr(field.first - 1, field.width);
}

// A Fortran write fills a numeric field with asterisks when the value does not fit its width.
bool all_asterisks(std::string_view f) { return f.find_first_not_of('*') == std::string_view::npos; }

// An Fw.d field: right-justified, an optional minus, digits (none for a value below 1), the
// point and exactly d digits.
Fixed fixed_field(const Record& r, const listing::Field& field, std::string_view name) {
    const std::string_view f = field_of(r, field);
    const std::size_t first = field.first, width = field.width;
    const int decimals = field.decimals;
    const std::string format = "F" + std::to_string(width) + "." + std::to_string(decimals);
    // Tested before the syntax, because the field is well formed but its value is lost, and the
    // message has to say so.
    if (all_asterisks(f)) {
        throw FileError(r.line, columns(first, width) + ": " + std::string(name) +
                                    " no cabe en " + format +
                                    " (asteriscos); su valor no consta en el archivo");
    }
    const auto bad = [&] {
        return FileError(r.line, columns(first, width) + ": se esperaba " + std::string(name) +
                                     " en " + format + ", no " + quoted(f));
    };
    // Leading blanks are skipped; a blank further on fails the digit test below, so the number has
    // to end in the last column.
    const std::size_t start = f.find_first_not_of(' ');
    if (start == std::string_view::npos) throw bad();
    std::string_view digits = f.substr(start);
    const bool negative = digits.front() == '-';
    if (negative) digits.remove_prefix(1);
    const std::size_t point = digits.find('.');
    // For "   2.50000" in F10.5 the digits are "2.50000": size 7, point at 1, and 7 - 1 - 1 = 5
    // decimals. The npos test comes first, as the subtraction means nothing without a point.
    if (point == std::string_view::npos || digits.size() - point - 1 != std::size_t(decimals)) throw bad();
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // The point is the first one found, so a second point is refused here, as are a plus sign,
        // an inner blank and an exponent.
        if (i != point && (digits[i] < '0' || digits[i] > '9')) throw bad();
    }
    Fixed x;
    // The digits are kept as printed, not remade from the float, so the messages and the test of
    // the conductor's potential use what the file says.
    x.text = std::string(negative ? "-" : "") + (point == 0 ? "0" : "") + std::string(digits);
    // The result code is not needed: the characters were checked above, and a number of ten
    // columns cannot overflow a float.
    std::from_chars(x.text.data(), x.text.data() + x.text.size(), x.value);
    return x;
}

// An Iw field: right-justified digits.
int integer_field(const Record& r, const listing::Field& field, std::string_view name) {
    const std::string_view f = field_of(r, field);
    const std::size_t start = f.find_first_not_of(' ');
    // from_chars stops at the first character outside the number, so demanding that it reach the
    // end refuses "1 2" and "12 ". Ten digits too large for an int leave the value at 0, which the
    // row check refuses, as nodes count from 1. A minus sign gets through here and fails in the
    // callers' comparisons.
    int value = 0;
    if (start == std::string_view::npos ||
        std::from_chars(f.data() + start, f.data() + f.size(), value).ptr != f.data() + f.size()) {
        throw FileError(r.line, columns(field.first, field.width) + ": se esperaba " +
                                    std::string(name) + " en I" + std::to_string(field.width) +
                                    ", no " + quoted(f));
    }
    return value;
}

// A first record that is not the header: say what the file looks like, when it looks like the
// data file of a case.
std::string not_results_file(std::string_view first) {
    std::string message = "no es un archivo de resultados de plovek: se esperaba " +
                          quoted(header_text(0));
    // A leading * or C marks a comment line in the Fortran manner; the header of a results file
    // begins with a blank instead.
    const bool comment = !first.empty() && (first.front() == '*' || first.front() == 'C');
    // These are the characters of numeric Fortran input, with D and E for exponents, * for
    // repetition and / for the end. A record of blanks counts as numbers, an empty one does not.
    const bool numbers = !first.empty() &&
                         first.find_first_not_of(" \t,.+-0123456789DEde*/") == std::string_view::npos;
    if (comment || numbers) message += " (parece un archivo de datos: es la entrada de plovek)";
    return message;
}

// The inner nodes that plovek takes from an N of the file, an F10.5 field and so always within
// the range of the rule.
int nodes_of(long double N) {
    // The conversion cuts toward zero: 10.00000 gives 9 and 0.50000 gives 0. A negative N gives a
    // negative count, which no number of records can equal.
    std::int32_t NN = 0;
    listing::inner_nodes(N, NN);
    return NN;
}

// N is printed to 5 decimals, so at a whole number either count can stand behind the same digits.
bool agrees_with_N(const Fixed& N, int NN) {
    // Taken from the digits, since the rounding of the float in N.value could disturb a test of
    // half a unit in the fifth decimal. For 10.00000 the limits 9.999995 and 10.000005 give 8 and
    // 9, so both counts are accepted; for 10.50000 both limits give 9.
    const long double printed = std::strtold(N.text.c_str(), nullptr);
    return NN >= nodes_of(printed - 0.000005L) && NN <= nodes_of(printed + 0.000005L);
}

// The count for the printed digits at face value. It serves the upper limit and the messages,
// while agrees_with_N judges the number of records.
int nodes_of_N(const Fixed& N) { return nodes_of(std::strtold(N.text.c_str(), nullptr)); }

}  // namespace

// Reads in one pass and in file order: header, echo records up to the listing, headings, rows. The
// first record that does not fit ends the reading, so a returned Results is complete. Fixed copies
// its digits, so the result does not depend on the bytes after the return.
Results read_results(std::string_view bytes) {
    if (bytes.empty()) {
        throw FileError(0, "el archivo esta vacio; se esperaba un archivo de resultados de plovek");
    }
    Records records(bytes);
    Results results;

    for (std::size_t k = 0; k < header_layout.record_count; ++k) {
        const std::string what = "el registro " + std::to_string(k + 1) + " del encabezado";
        const Record r = records.take(what);
        if (k == 0) {
            // The text is tested before the line end here, so that a data file with LF line ends
            // is called the wrong file, not a results file with wrong line ends.
            if (r.text != header_text(0)) throw FileError(r.line, not_results_file(r.text));
            require_crlf(r);
            continue;
        }
        require_crlf(r);
        if (k == ca_n_index) {
            // Checks the length and the leading blank, which must hold before fixed_field cuts out
            // the columns.
            if (!ca_n_record.frames(r.text)) {
                throw FileError(r.line, "se esperaba el registro de CA y N: un blanco y CA, N en "
                                        "F10.5 (21 caracteres)");
            }
            results.CA = fixed_field(r, ca_n_record.fields[0], "CA");
            results.N = fixed_field(r, ca_n_record.fields[1], "N");
            // N = 25.00000 gives 24 and passes; 26.00000 gives 25 and stops here, before an echo
            // record is read.
            if (nodes_of_N(results.N) > NMAX) {
                throw FileError(r.line, "N = " + results.N.text + " da " +
                                            std::to_string(nodes_of_N(results.N)) +
                                            " nudos interiores, mas de los 24 de plovek");
            }
        } else if (r.text != header_text(k)) {
            throw FileError(r.line, "se esperaba " + what + ": " + quoted(header_text(k)));
        }
    }

    const int expected_nodes = nodes_of_N(results.N);
    for (;;) {
        // Peeks, because N does not settle the number of echo records: they go on until the first
        // heading, which has to stay unread for the code after the loop.
        const std::optional<Record> next = records.peek();
        if (!next) {
            const int read = static_cast<int>(results.nodes.size());
            std::string message = "fin del archivo sin listado de resultados: hay " +
                                  std::to_string(read) + " de los " + std::to_string(expected_nodes) +
                                  " registros de nodo que pide N = " + results.N.text;
            // With too few echo records the run ran out of input; with enough of them it is the
            // listing that was lost.
            message += read < expected_nodes ? "; los datos del caso terminaron antes de tiempo"
                                             : "; el archivo esta cortado";
            throw FileError(records.lines_read() + 1, message);
        }
        if (next->text.starts_with(heading_before_count)) break;
        const Record r = records.take("un registro de nodo");
        require_crlf(r);
        // Placed before the layout check, so a 25th record is reported as one too many whatever it
        // holds.
        if (results.nodes.size() == std::size_t(NMAX)) {
            throw FileError(r.line, "se esperaba el listado de resultados: no hay mas de 24 "
                                    "registros de nodo");
        }
        if (!echo_record.frames(r.text)) {
            throw FileError(r.line, "se esperaba el registro del nodo " +
                                        std::to_string(results.nodes.size() + 1) +
                                        ": un blanco y CT, CC en F10.5 (21 caracteres), o el "
                                        "listado de resultados");
        }
        NodeData node;
        node.CT = fixed_field(r, echo_record.fields[0], "CT");
        node.CC = fixed_field(r, echo_record.fields[1], "CC");
        results.nodes.push_back(node);
    }
    results.NN = static_cast<int>(results.nodes.size());
    if (!agrees_with_N(results.N, results.NN)) {
        // Points at record 4, where N stands (ca_n_index + 1), though the mismatch shows up after
        // the echo records.
        throw FileError(4, "N = " + results.N.text + " pide " +
                               std::to_string(expected_nodes) + " registros de nodo, y hay " +
                               std::to_string(results.NN));
    }

    const Record first_heading = records.take("el listado de resultados");
    require_crlf(first_heading);
    // The loop tested the beginning of this record alone; frames now checks its length and the
    // text after the count.
    if (!count_record.frames(first_heading.text)) {
        throw FileError(first_heading.line,
                        "se esperaba " + quoted(std::string(heading_before_count) + "nn" +
                                                std::string(heading_after_count)));
    }
    const int count = integer_field(first_heading, count_record.fields[0], "el numero de nodos");
    // The listing has a row for the conductor besides the inner nodes: 9 echo records need a count
    // of 10.
    if (count != results.NN + 1) {
        throw FileError(first_heading.line,
                        "el listado anuncia " + std::to_string(count) + " nodos, y con " +
                            std::to_string(results.NN) + " registros de nodo son " +
                            std::to_string(results.NN + 1));
    }
    // Starts at 1, as record 0 with the count has been read above.
    for (std::size_t k = 1; k < heading_layout.record_count; ++k) {
        const std::string_view expected = heading_layout.record(k).text(0);
        const Record r = records.take("el encabezado del listado");
        require_crlf(r);
        if (r.text != expected) throw FileError(r.line, "se esperaba " + quoted(expected));
    }

    // With no inner nodes n is 1, and the single row is that of the conductor.
    const int n = results.NN + 1;
    // The potential of the node below the current insulator; for the first row that is earth, at
    // 0.
    float below = 0.0f;
    for (int i = 1; i <= n; ++i) {
        const std::string row = "la fila " + std::to_string(i) + " de " + std::to_string(n) +
                                " del listado";
        const Record r = records.take(row);
        require_crlf(r);
        if (!row_record.frames(r.text)) {
            throw FileError(r.line, "se esperaba " + row +
                                        ": un blanco, el nodo en I10, su potencial en F10.6, 5 "
                                        "blancos, los dos nodos en 2I5 y la tension en F10.6 (46 "
                                        "caracteres)");
        }
        Insulator ins;
        ins.number = integer_field(r, row_record.fields[0], "el nodo");
        ins.potential = fixed_field(r, row_record.fields[1], "el potencial del nodo");
        ins.lower = integer_field(r, row_record.fields[2], "el nodo inferior");
        ins.upper = integer_field(r, row_record.fields[3], "el nodo superior");
        ins.voltage = fixed_field(r, row_record.fields[4], "la tension del aislador");
        // Rows must come without gap or repetition, which makes insulators[i - 1] insulator i. For
        // i = 3 the row reads 3, 2, 3.
        if (ins.number != i || ins.lower != i - 1 || ins.upper != i) {
            throw FileError(r.line, "se esperaba el nodo " + std::to_string(i) + " entre los nodos " +
                                        std::to_string(i - 1) + " y " + std::to_string(i));
        }
        if (i == n && ins.potential.text != "1.000000") {
            throw FileError(r.line, "el nodo del conductor tiene potencial 1.000000, no " +
                                        ins.potential.text);
        }
        // The voltage is the difference of the two potentials, each of the three values rounded
        // to six decimals after single precision.
        const double difference = double(ins.potential.value) - double(below);
        // Three roundings to six decimals add up to at most 1.5e-6, within the 2e-6; 2.4e-7 is
        // about two units of single precision, scaled up when a potential exceeds 1. With
        // potentials 0.250000 and 0.350000 the limit is 2.24e-6, so a voltage of 0.100001 passes
        // and 0.100003 is refused.
        const double scale = std::fmax(1.0, std::fmax(std::fabs(ins.potential.value), std::fabs(below)));
        if (std::fabs(double(ins.voltage.value) - difference) > 2e-6 + 2.4e-7 * scale) {
            throw FileError(r.line, "la tension " + ins.voltage.text + " del aislador " +
                                        std::to_string(i) +
                                        " no es la diferencia de los potenciales de sus nodos");
        }
        // Carried to the next row, whose lower node is this one. It has to follow the test above,
        // which needs the old value.
        below = ins.potential.value;
        results.insulators.push_back(ins);
    }
    if (!records.at_end()) {
        // Even an empty line after the last row is refused. With 9 inner nodes a file has 10 + 9 +
        // 3 + 10 = 32 records, so the message would point at 33.
        throw FileError(records.lines_read() + 1,
                        "se esperaba el fin del archivo tras la ultima fila del listado");
    }
    return results;
}

}  // namespace informe
