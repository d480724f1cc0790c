// Fuzz harness of the format interpreter and the field editing: arbitrary integers, reals and
// texts written through every format of the program, each record checked for its layout and
// each field for its form and its value.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "listing/formats.h"
#include "recordio/formatted.h"
#include "recordio/text.h"
#include "setup/formats.h"
#include "support/memory-channel.h"

namespace {

using fuzz::require;
using recordio::Item;

using setup::banner_fmt, setup::menu_fmt, setup::results_prompt_fmt;

// The values of one input, taken from its bytes in turn; past the end they are zero.
class Values {
public:
    Values(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint32_t bits() {
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v |= std::uint32_t{byte()} << (8 * k);
        return v;
    }
    std::int32_t integer() { return static_cast<std::int32_t>(bits()); }
    float real() { return std::bit_cast<float>(bits()); }
    std::string text(std::size_t n) {
        std::string s;
        for (std::size_t k = 0; k < n; ++k) s += static_cast<char>(byte());
        return s;
    }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

std::vector<std::string> written(recordio::FormatView fmt, std::initializer_list<Item> items) {
    testing_support::MemorySink sink;
    require(recordio::write_formatted(sink, fmt, {items.begin(), items.size()}) && !sink.failure &&
                sink.current.empty(),
            "a formatted write completes and ends its last record");
    return sink.records;
}

std::string shown_value(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

// Iw: w characters, all asterisks when the value's text is longer, else the value
// right-justified.
void check_integer_field(std::string_view field, std::int32_t v, int w) {
    const std::string text = std::to_string(v);
    require(field.size() == static_cast<std::size_t>(w), "an I field has its width", field);
    if (text.size() > static_cast<std::size_t>(w)) {
        require(field == std::string(w, '*'), "a value too wide for its I field is asterisks",
                field);
        return;
    }
    require(field == std::string(w - text.size(), ' ') + text, "an I field shows its value",
            std::string(field) + " for " + text);
}

// Fw.d: w characters, either all asterisks or blanks then an optional minus sign, digits, a
// point and d digits; the value read back is the real rounded to d decimals and to 7
// significant digits.
void check_real_field(std::string_view field, float v, int w, int d) {
    const std::string context = std::string(field) + " for " + shown_value(v);
    require(field.size() == static_cast<std::size_t>(w), "an F field has its width", context);
    const long double magnitude = std::fabs(static_cast<long double>(v));
    if (field.find_first_not_of('*') == std::string_view::npos) {
        // The text needs more than w characters: sign, integer digits, point and d decimals.
        const long double fits = std::pow(10.0L, w - d - 1 - (v < 0 ? 1 : 0));
        require(!std::isfinite(v) || magnitude >= fits * (1 - 1e-6L),
                "an F field is asterisks only for a value too wide for it", context);
        return;
    }
    require(std::isfinite(v), "a real that is not finite shows asterisks", context);
    std::size_t p = field.find_first_not_of(' ');
    require(p != std::string_view::npos, "an F field is not blank", context);
    const bool minus = field[p] == '-';
    if (minus) ++p;
    const std::size_t point = field.find('.', p);
    require(
        point != std::string_view::npos && field.size() - point - 1 == static_cast<std::size_t>(d),
        "an F field has d digits after its point", context);
    for (std::size_t k = p; k < field.size(); ++k)
        require(k == point || (field[k] >= '0' && field[k] <= '9'),
                "an F field holds only digits, a point and a sign", context);
    require(point == p || field[p] != '0' || (d == 0 && point - p == 1),
            "an F field has no leading zero", context);
    require(point > p || d > 0, "F with d = 0 has an integer part", context);
    // The minus sign stays on a negative value that rounds to zero, unless it is below
    // 10^-(d+1) in magnitude.
    const long double signed_from = std::pow(10.0L, -d - 1);
    require(!minus || v < 0, "only a negative value shows a minus sign", context);
    require(minus || !(v < 0) || magnitude < signed_from * (1 + 1e-6L),
            "a negative value shows its minus sign", context);
    require(!minus || magnitude > signed_from * (1 - 1e-6L),
            "a value below 10^-(d+1) shows no sign", context);
    int significant = 0;
    for (std::size_t k = p; k < field.size(); ++k) {
        if (k == point || (significant == 0 && field[k] == '0')) continue;
        require(++significant <= 7 || field[k] == '0',
                "an F field shows at most 7 significant digits", context);
    }
    const long double shown = std::strtold(std::string(field.substr(p)).c_str(), nullptr);
    const long double error = std::fabs(shown - magnitude);
    const long double allowed =
        std::max(0.5L * std::pow(10.0L, -d), 0.5e-6L * magnitude) * (1 + 1e-6L);
    require(error <= allowed, "an F field shows the value rounded", context);
}

void check_literal_records(const std::vector<std::string>& records,
                           const std::vector<std::string>& expected, std::string_view what) {
    require(records == expected, what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Values values(data, size);

    // The banner with two arbitrary title texts.
    const recordio::Text<36> title1(values.text(36)), title2(values.text(36));
    check_literal_records(
        written(banner_fmt, {recordio::item(title1), recordio::item(title2)}),
        {"", "", "", "", " SE EJECUTA EL PROGRAMA:",
         " " + std::string(title1.view()) + " " + std::string(title2.view()),
         " " + std::string(61, '-'), " INDICAR EL ARCHIVO DE DATOS DE ENTRADA EVIDENCIANDO EL",
         " CAMINO Y EL DISKETTE SI NECESARIO,", " EJEMPLO => A:ENTRADA.DAT", " =>"},
        "the banner");
    check_literal_records(written(results_prompt_fmt, {}),
                          {"", " INDICAR EL ARCHIVO DE SALIDA CAMINO Y DISKETTE",
                           " EJEMPLO => A:SALIDA.TXT, O LA IMPRESORA => PRN, O LA",
                           " PANTALLA => CON, O ARCHIVO NULO => NUL", " =>"},
                          "the results prompt");
    check_literal_records(
        written(menu_fmt, {}),
        {"", " Fija el tipo de informe:", "    0 tabla con valores separados por punto y coma",
         "    1 texto encabezado solo en la primera hoja",
         "    2 texto encabezado en todas las hojas", " =>"},
        "the menu");

    // The explanatory header: CA and N in its fourth record, in F10.5.
    const float CA = values.real(), N = values.real();
    auto header = written(listing::header_fmt, {recordio::item(CA), recordio::item(N)});
    require(header.size() == 10 && header[3].size() == 21 && header[3][0] == ' ',
            "the header has ten records, the fourth of 21 characters");
    check_real_field(std::string_view(header[3]).substr(1, 10), CA, 10, 5);
    check_real_field(std::string_view(header[3]).substr(11, 10), N, 10, 5);
    header[3].clear();
    check_literal_records(
        header,
        {" CALCULO DE LA REPARTICION DEL POTENCIAL EN UNA PLOVEK DE AISALADORES",
         "    CA - CAPACITANCIA DE UN AISLADOR (SOLO)", "               N - NUMERO DE AISLADORES",
         "", " ENTRE POTENCIAL CERO Y POTENCIAL 100% HAY N - 1 PUNTOS EN TENSION",
         " CUYO POTENCIAL SE QUIERE DETERMINAR, CADA PUNTO, INTERMEDIO TIENE",
         " CAPACITANCIAS CA HACIA LOS PUNTOS ANTERIOR Y SIGUIENTE, CADA PUNTO",
         " ADEMAS TIENE CAPACITANCIAS A TIERRA Y AL CONDUCTOR", "    CT - CAPACITANCIAS A TIERRA",
         "              CC - AL CONDUCTOR"},
        "the header's literal records");

    // The echo of a node: CT and CC in F10.5.
    const float CT = values.real(), CC = values.real();
    const auto echo = written(listing::echo_fmt, {recordio::item(CT), recordio::item(CC)});
    require(echo.size() == 1 && echo[0].size() == 21 && echo[0][0] == ' ',
            "the echo is one record of 21 characters", echo.empty() ? "" : echo[0]);
    check_real_field(std::string_view(echo[0]).substr(1, 10), CT, 10, 5);
    check_real_field(std::string_view(echo[0]).substr(11, 10), CC, 10, 5);

    // The heading of the listing: the node count in I2.
    const std::int32_t count = values.integer();
    const auto heading = written(listing::heading_fmt, {recordio::item(count)});
    const std::string before = " A CONTINUACION PARA CADA NODO DESDE EL 1 AL ";
    const std::string after = " SE INDICA LA POSICION";
    require(
        heading.size() == 3 && heading[0].size() == before.size() + 2 + after.size() &&
            heading[0].starts_with(before) && heading[0].ends_with(after) &&
            heading[1] == " Y LA TENSION EN PU DEL NODO, LOS DOS NODOS SUCESIVOS Y LA TENSION" &&
            heading[2] == " ENTRE ELLOS",
        "the heading's records", heading.empty() ? "" : heading[0]);
    check_integer_field(std::string_view(heading[0]).substr(before.size(), 2), count, 2);

    // Rows of the listing, as many values as the input asks for (the format is used again from
    // its first item for every five); a value of the wrong class shows asterisks.
    const int row_values = 1 + values.byte() % 15;
    const std::uint8_t classes = values.byte();
    std::vector<std::int32_t> integers(row_values);
    std::vector<float> reals(row_values);
    std::vector<Item> items;
    std::vector<bool> matching;
    for (int k = 0; k < row_values; ++k) {
        const int column = k % 5;
        const bool wants_real = column == 1 || column == 4;
        const bool is_real = (classes >> column & 1) == 0 ? wants_real : !wants_real;
        integers[k] = values.integer();
        reals[k] = std::bit_cast<float>(static_cast<std::uint32_t>(integers[k]));
        items.push_back(is_real ? recordio::item(reals[k]) : recordio::item(integers[k]));
        matching.push_back(is_real == wants_real);
    }
    testing_support::MemorySink sink;
    require(recordio::write_formatted(sink, listing::row_fmt, items) && sink.current.empty(),
            "the rows are written");
    const std::size_t full_rows = static_cast<std::size_t>(row_values / 5);
    const int last = row_values % 5;
    require(sink.records.size() == full_rows + (last ? 1 : 0), "one row per five values");
    // Where a row ends after its m-th value: the blanks of 5X only count when data follows.
    constexpr std::size_t ends[] = {46, 11, 21, 31, 36};
    constexpr int starts[] = {1, 11, 26, 31, 36};
    constexpr int widths[] = {10, 10, 5, 5, 10};
    for (std::size_t r = 0; r < sink.records.size(); ++r) {
        const std::string& row = sink.records[r];
        const bool partial = r == full_rows;
        require(row.size() == (partial ? ends[last] : ends[0]) && row[0] == ' ',
                "a row has the length of the fields it holds", row);
        if (row.size() > 21) require(row.substr(21, 5) == "     ", "5X leaves blanks", row);
        const int in_row = partial ? last : 5;
        for (int column = 0; column < in_row; ++column) {
            const std::size_t k = r * 5 + static_cast<std::size_t>(column);
            const std::string_view field = std::string_view(row).substr(
                static_cast<std::size_t>(starts[column]), static_cast<std::size_t>(widths[column]));
            if (!matching[k]) {
                require(field == std::string(widths[column], '*'),
                        "a value of the wrong class shows asterisks", row);
            } else if (column == 1 || column == 4) {
                check_real_field(field, reals[k], 10, 6);
            } else {
                check_integer_field(field, integers[k], widths[column]);
            }
        }
    }
    return 0;
}
