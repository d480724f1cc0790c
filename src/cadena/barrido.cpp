// The axes, the values and the cases of a sweep.
#include "cadena/barrido.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cadena/aisladores-para.h"
#include "cadena/texto.h"

namespace cadena {
namespace {

// Turns the text of numbers into exact decimals, builds the axes of a sweep from them, and
// produces the case that stands at each point of the grid. A number read by decimal_de keeps its
// digits and power of ten, so that a Rango can count and step in whole numbers and turn to doubles
// at the end. The checks come before use: comprobar_rango on a range, then both comprobar_barrido
// on the sweep, since the counting and indexing code relies on what they refuse. After that
// Barrido::valores maps a case number to one value per axis, and caso_del_barrido writes those
// values over a copy of the base case.
struct NombreDeParametro {
    Parametro parametro;
    std::string_view nombre;
};

// Both lookups read this table, and comprobar_barrido walks it to find repeated axes, so a new
// Parametro needs its row here.
constexpr std::array<NombreDeParametro, 7> parametros{{
    {Parametro::aisladores, "aisladores"},
    {Parametro::m, "m"},
    {Parametro::C, "C"},
    {Parametro::CT, "CT"},
    {Parametro::CC, "CC"},
    {Parametro::kv, "kv"},
    {Parametro::kv_linea, "kv_linea"},
}};

// Eighteen digits fit in an int64_t whatever they are; nineteen might not, the largest being about
// 9.22e18.
constexpr int cifras_max = 18;

// n x 10^e to the nearest double: one exact product or quotient when both are exact doubles,
// else through the correctly rounded reading of its decimal text.
double a_double(std::int64_t n, int e) {
    // 10^22 is the last power of ten that a double holds exactly, hence the limit of 22 on e
    // below.
    constexpr std::array<double, 23> potencias{1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // The subtraction is made unsigned because negating INT64_MIN as a signed number would
    // overflow.
    const std::uint64_t a = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    if (a <= (std::uint64_t{1} << 53) && e >= -22 && e <= 22) {
        return e >= 0 ? static_cast<double>(n) * potencias[e] : static_cast<double>(n) / potencias[-e];
    }
    // When the text is out of a double's range from_chars leaves x as it was, so the result is 0;
    // decimal_de relies on this to refuse such numbers.
    const std::string texto = std::to_string(n) + "e" + std::to_string(e);
    double x = 0.0;
    std::from_chars(texto.data(), texto.data() + texto.size(), x);
    return x;
}

// d as a whole multiple of 10^e (e <= d.exponente), when it fits.
std::optional<std::int64_t> escalado(const Decimal& d, int e) {
    // For example 15 x 10^-1 taken to e = -3 is multiplied by 10 twice and gives 1500.
    std::int64_t x = d.cifras;
    for (int k = d.exponente; k > e; --k) {
        if (__builtin_mul_overflow(x, 10, &x)) return std::nullopt;
    }
    return x;
}

// x rounded to `lugares` decimals (as it is for a negative `lugares`: digits beyond the units).
double redondeado(double x, int lugares) {
    // The buffer takes 340 decimals with some room for the whole part; a number too long for it is
    // returned unrounded, as the test of `largo` finds.
    if (lugares < 0 || lugares > 340) return x;
    char texto[400];
    const int largo = std::snprintf(texto, sizeof texto, "%.*f", lugares, x);
    if (largo > 0 && largo < static_cast<int>(sizeof texto)) std::from_chars(texto, texto + largo, x);
    return x;
}

}  // namespace

// The match is exact and tells capitals apart, as "m" and "C" are names of their own.
std::optional<Parametro> parametro_de(std::string_view texto) {
    for (const auto& p : parametros) {
        if (p.nombre == texto) return p.parametro;
    }
    return std::nullopt;
}

std::string_view nombre(Parametro parametro) {
    for (const auto& p : parametros) {
        if (p.parametro == parametro) return p.nombre;
    }
    return "";
}

double Decimal::valor() const { return a_double(cifras, exponente); }

// Reads a decimal without passing through a double. "0.0250e1" collects the digits 250 with
// exponent -4, the e1 makes it -3, and dropping the trailing zero leaves 25 x 10^-2, which is
// 0.25. Text with no digit, with anything left over, or with more digits than can be kept gives
// nothing.
std::optional<Decimal> decimal_de(std::string_view t) {
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    const bool negativo = !t.empty() && t.front() == '-';
    if (negativo) t.remove_prefix(1);
    Decimal d;
    int significativas = 0, exponente = 0;
    bool digitos = false, punto = false;
    std::size_t i = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '.' && !punto) {
            punto = true;
            continue;
        }
        if (c < '0' || c > '9') break;
        digitos = true;
        const int cifra = c - '0';
        // Leading zeros take up none of the significant digits, but after the point each still
        // moves the exponent.
        if (significativas == 0 && cifra == 0) {
            if (punto) --exponente;
            continue;
        }
        // Past the eighteenth digit a zero can be carried by the exponent alone; any other digit
        // would be lost, so the number is refused rather than rounded.
        if (significativas == cifras_max) {
            if (cifra != 0) return std::nullopt;
            if (!punto) ++exponente;
            continue;
        }
        d.cifras = d.cifras * 10 + cifra;
        ++significativas;
        if (punto) --exponente;
    }
    if (!digitos) return std::nullopt;
    if (i < t.size()) {
        if (t[i] != 'e' && t[i] != 'E') return std::nullopt;
        ++i;
        const bool menos = i < t.size() && t[i] == '-';
        if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
        if (i == t.size()) return std::nullopt;
        int e = 0;
        for (; i < t.size(); ++i) {
            if (t[i] < '0' || t[i] > '9') return std::nullopt;
            // The cap keeps a long exponent from overflowing the int, and is still far outside the
            // range accepted below.
            e = std::min(e * 10 + (t[i] - '0'), 100000);
        }
        exponente += menos ? -e : e;
    }
    // Zero leaves here because the loop below would not end on it; its sign and exponent are
    // dropped.
    if (d.cifras == 0) return Decimal{};
    while (d.cifras % 10 == 0) {
        d.cifras /= 10;
        ++exponente;
    }
    // With at most 18 digits, nothing beyond these exponents is a nonzero finite double. The bound
    // also limits the multiplications escalado makes when it aligns two numbers.
    if (exponente < -400 || exponente > 400) return std::nullopt;
    d.exponente = exponente;
    if (negativo) d.cifras = -d.cifras;
    const double x = d.valor();
    if (!std::isfinite(x) || x == 0.0) return std::nullopt;
    return d;
}

// Brings the three numbers to their smallest exponent. From 0.1 to 1 by 0.05 the exponent is -2
// and the range becomes 10 to 100 by 5. If one of them or the difference does not fit in 64 bits,
// exacto_ is false and the whole-number members are not to be read.
Rango::Rango(Decimal inicio, Decimal fin, Decimal paso) : inicio_(inicio), fin_(fin), paso_(paso) {
    exponente_ = std::min({inicio.exponente, fin.exponente, paso.exponente});
    const auto i = escalado(inicio, exponente_), f = escalado(fin, exponente_), p = escalado(paso, exponente_);
    std::int64_t diferencia = 0;
    exacto_ = i && f && p && !__builtin_sub_overflow(*f, *i, &diferencia);
    if (exacto_) {
        i_ = *i;
        f_ = *f;
        p_ = *p;
    }
}

// The count stays a double so that a huge or negative one can be compared with the limits before
// it is converted. A step of 0 gives 0 instead of a division by it.
double Rango::cuantos_sin_limite() const {
    if (paso_.cifras == 0) return 0.0;
    if (!exacto_) return std::floor((fin_.valor() - inicio_.valor()) / paso_.valor() + 1e-9) + 1.0;
    const std::int64_t d = f_ - i_;
    if (d == 0) return 1.0;
    // A step that leads away from the end gives a count below 1, which comprobar_rango refuses: a
    // difference of 5 by -2 is -2.5, floored to -3, and gives -2.
    if ((d < 0) != (p_ < 0)) {
        return std::floor(static_cast<double>(d) / static_cast<double>(p_) + 1e-9) + 1.0;
    }
    // Subtle: a quotient within 1e-9 below a whole number counts that number, as the rule says.
    const std::int64_t q = d / p_, r = d % p_;
    // d and p_ have the same sign here, so p_ - r is what is missing to the next multiple. For d =
    // 8 and p_ = 3, q is 2, r is 2 and a third is missing, so the count is 3: the values at 0, 3
    // and 6.
    const double falta = std::fabs(static_cast<double>(p_) - static_cast<double>(r)) / std::fabs(static_cast<double>(p_));
    return static_cast<double>(q) + (r != 0 && falta <= 1e-9 ? 1.0 : 0.0) + 1.0;
}

// Precondition: comprobar_rango accepts the range; a negative or oversized double has no defined
// conversion to an unsigned integer.
std::uint64_t Rango::cuantos() const { return static_cast<std::uint64_t>(cuantos_sin_limite()); }

// Each value is computed from the start, not from the one before, so rounding does not build up.
// From 0.1 by 0.1, value 2 is 1 + 2 x 1 = 3 tenths, the double nearest 0.3, where adding doubles
// would give 0.30000000000000004.
double Rango::valor(std::uint64_t i) const {
    std::int64_t n = 0;
    if (exacto_ && i <= static_cast<std::uint64_t>(INT64_MAX) &&
        !__builtin_mul_overflow(static_cast<std::int64_t>(i), p_, &n) && !__builtin_add_overflow(n, i_, &n)) {
        return a_double(n, exponente_);
    }
    // Without exact arithmetic the sum is rounded to the decimals of the finest of the three
    // numbers.
    return redondeado(inicio_.valor() + static_cast<double>(i) * paso_.valor(), -exponente_);
}

// The end is left out because the range may stop short of it. The test of the exponents works
// because decimal_de strips trailing zeros: "2.0" is 2 with exponent 0.
bool Rango::entero() const { return inicio_.exponente >= 0 && paso_.exponente >= 0; }

std::uint64_t Eje::cuantos() const {
    if (const auto* r = std::get_if<Rango>(&valores)) return r->cuantos();
    return std::get<std::vector<double>>(valores).size();
}

// Precondition: i < cuantos(); a list is indexed without a check.
double Eje::valor(std::uint64_t i) const {
    if (const auto* r = std::get_if<Rango>(&valores)) return r->valor(i);
    return std::get<std::vector<double>>(valores)[i];
}

std::optional<std::string> comprobar_valor(Parametro parametro, double v) {
    const std::string p(nombre(parametro));
    // This goes first because a NaN would pass the comparisons with bounds below.
    if (!std::isfinite(v)) return p + " debe ser un numero finito";
    switch (parametro) {
    case Parametro::aisladores:
        if (v != std::floor(v)) return "aisladores toma solo valores enteros";
        if (v < 1.0 || v > aisladores_max) return "aisladores debe estar entre 1 y " + std::to_string(aisladores_max);
        break;
    case Parametro::kv:
    case Parametro::kv_linea:
        if (v > tension_kv_max) return p + " debe ser a lo sumo " + std::to_string(int(tension_kv_max)) + " kV (se da en kV, no en V)";
        // A tension must also be greater than 0, so it goes on to the test of C.
        [[fallthrough]];
    case Parametro::C:
        if (v <= 0.0) return p + " debe ser mayor que 0";
        break;
    default:
        if (v < 0.0) return p + " no puede ser negativo";
    }
    return std::nullopt;
}

// The order matters: the step and the count are checked before cuantos() converts the count.
// Testing both ends is enough for the bounds, as the values between them run one way.
std::optional<std::string> comprobar_rango(Parametro parametro, const Rango& r) {
    if (r.paso().cifras == 0) return "el PASO no puede ser 0";
    const double cuantos = r.cuantos_sin_limite();
    if (cuantos < 1.0) return "el PASO debe llevar de INICIO a FIN: tiene el signo contrario";
    if (cuantos > static_cast<double>(casos_max)) return "da mas de " + std::to_string(casos_max) + " valores";
    // The ends alone would not show this: 1 to 2 by 0.5 starts and ends on whole numbers but
    // passes through 1.5.
    if (parametro == Parametro::aisladores && !r.entero()) return "aisladores toma solo valores enteros";
    for (const double v : {r.valor(0), r.valor(r.cuantos() - 1)}) {
        if (auto e = comprobar_valor(parametro, v)) return e;
    }
    return std::nullopt;
}

// A sweep without axes has one case, the base case itself. A result of casos_max + 1 means too
// many, not an exact count.
std::uint64_t Barrido::casos() const {
    std::uint64_t total = 1;
    for (const Eje& e : ejes) {
        total *= e.cuantos();
        if (total > casos_max) return casos_max + 1;
    }
    return total;
}

// The case number is read as digits whose bases are the axis sizes, the last axis changing
// fastest. With axes of 2 and 3 values, case 4 takes value 4 % 3 = 1 of the last, then 4 / 3 = 1
// leaves value 1 of the first. Precondition: no axis is empty and `valores` has room for one
// number per axis.
void Barrido::valores(std::uint64_t i, std::span<double> valores) const {
    for (std::size_t j = ejes.size(); j-- > 0;) {
        const std::uint64_t cuantos = ejes[j].cuantos();
        valores[j] = ejes[j].valor(i % cuantos);
        i /= cuantos;
    }
}

int Barrido::aisladores_max(const Caso& caso) const {
    for (const Eje& e : ejes) {
        if (e.parametro != Parametro::aisladores || e.cuantos() == 0) continue;
        if (const auto* r = std::get_if<Rango>(&e.valores)) {
            // The values run up or down, so the largest is at one end.
            return static_cast<int>(std::max(r->valor(0), r->valor(r->cuantos() - 1)));
        }
        const auto& lista = std::get<std::vector<double>>(e.valores);
        return static_cast<int>(*std::max_element(lista.begin(), lista.end()));
    }
    return caso.aisladores();
}

std::optional<std::string> comprobar_barrido(const Barrido& barrido) {
    const auto hay = [&](Parametro p) {
        return std::count_if(barrido.ejes.begin(), barrido.ejes.end(), [p](const Eje& e) { return e.parametro == p; });
    };
    for (const auto& p : parametros) {
        if (hay(p.parametro) > 1) return std::string(p.nombre) + " se barre mas de una vez";
    }
    // Each of these pairs would write the same fields in caso_del_barrido, and the later axis
    // would undo the earlier.
    if (hay(Parametro::m) && hay(Parametro::CT)) return "m y CT no pueden barrerse a la vez: m es CT/C";
    if (hay(Parametro::kv) && hay(Parametro::kv_linea)) {
        return "kv y kv_linea no pueden barrerse a la vez: son la misma tension, fase-tierra y entre fases";
    }
    if (barrido.casos() > casos_max) return "da mas de " + std::to_string(casos_max) + " casos";
    return std::nullopt;
}

namespace {

// The least value above 0 of an axis, or none. A range's values are not negative and run one
// way, so that its least above 0 is at one of its ends or next to an end of 0.
std::optional<double> menor_positivo(const Eje& e) {
    std::vector<double> candidatos;
    if (const auto* r = std::get_if<Rango>(&e.valores)) {
        const std::uint64_t n = r->cuantos();
        // For fewer than two values n - 2 or n - 1 wraps round to a huge unsigned number, which i
        // < n discards. From 0 to 1 by 0.25 the candidates are 0, 0.25, 0.75 and 1, and the least
        // above 0 is 0.25.
        for (const std::uint64_t i : {std::uint64_t{0}, std::uint64_t{1}, n - 2, n - 1}) {
            if (i < n) candidatos.push_back(r->valor(i));
        }
    } else {
        candidatos = std::get<std::vector<double>>(e.valores);
    }
    std::optional<double> menor;
    for (const double v : candidatos) {
        if (v > 0.0 && (!menor || v < *menor)) menor = v;
    }
    return menor;
}

}  // namespace

std::optional<std::string> comprobar_barrido(const Barrido& barrido, const Caso& caso) {
    // A swept capacitance, and CT = m C with m or C swept, must keep its digits in farads.
    const double menor = menor_valor(caso.unidad);
    const std::string unidad(nombre(caso.unidad));
    // `cero` tells whether the message offers 0 as well: CT and CC may be 0, C may not.
    const auto pequeno = [&](const std::string& que, double v, bool cero) {
        return que + " da un valor demasiado pequeno para calcularse" + (caso.unidad == Unidad::pu ? "" : " en faradios") +
               ": debe ser " + (cero ? "0 o " : "") + "al menos " + texto_corto(menor) + " " + unidad + ", no " +
               texto_corto(v);
    };
    std::optional<double> menor_C, menor_m = caso.m;
    bool CT_barrido = false;
    for (const Eje& e : barrido.ejes) {
        const auto v = menor_positivo(e);
        if (e.parametro == Parametro::CT) CT_barrido = true;
        if (e.parametro == Parametro::C) menor_C = v;
        if (e.parametro == Parametro::m) menor_m = v;
        const bool capacitancia = e.parametro == Parametro::C || e.parametro == Parametro::CT || e.parametro == Parametro::CC;
        if (capacitancia && v && *v < menor) {
            return pequeno(std::string(nombre(e.parametro)), *v, e.parametro != Parametro::C);
        }
    }
    // With C not swept, the least C comes from the case, converted to its unit to be comparable
    // with `menor` and the swept values.
    if (!menor_C) {
        for (const double c : caso.C) {
            menor_C = std::min(menor_C.value_or(INFINITY), en_unidad(c, caso.unidad));
        }
        if (caso.unicos.C) menor_C = std::min(menor_C.value_or(INFINITY), en_unidad(*caso.unicos.C, caso.unidad));
    }
    // The smallest m times the smallest C bounds every nonzero CT the sweep derives. A swept CT
    // replaces m C, so the product is then not tested.
    if (!CT_barrido && menor_m && menor_C && *menor_m * *menor_C > 0.0 && *menor_m * *menor_C < menor) {
        return pequeno("CT = m C", *menor_m * *menor_C, true);
    }
    for (const Eje& e : barrido.ejes) {
        if (e.parametro == Parametro::aisladores && !uniforme(caso)) {
            return "aisladores no puede barrerse en un caso cuyos valores cambian a lo largo de la cadena";
        }
        // One insulator has no inner joint and so an empty CT; a longer string would have no value
        // to take for its joints.
        if (e.parametro == Parametro::aisladores && caso.CT.empty() && !caso.unicos.CT && !caso.m) {
            return "aisladores no puede barrerse en un caso de un aislador sin CT (o m)";
        }
    }
    return std::nullopt;
}

Caso caso_del_barrido(const Caso& caso, const Barrido& barrido, std::span<const double> valores) {
    Caso c;
    caso_del_barrido(caso, barrido, valores, c);
    return c;
}

// Writes the case into c, which a caller can reuse from one case to the next. `valores` holds one
// number per axis, in the order of the axes and in the unit of the case.
void caso_del_barrido(const Caso& caso, const Barrido& barrido, std::span<const double> valores,
                      Caso& c) {
    const double f = factor(caso.unidad);
    bool redimensionado = false;
    // The length is set in a pass of its own, before the other values: con_aisladores starts from
    // the base case and would overwrite a C or CT already swept, and the fills below need the
    // final sizes.
    for (std::size_t j = 0; j < barrido.ejes.size(); ++j) {
        if (barrido.ejes[j].parametro == Parametro::aisladores) {
            con_aisladores(caso, static_cast<int>(valores[j]), c);
            redimensionado = true;
        }
    }
    if (!redimensionado) c = caso;
    // A swept value is given once for the whole string, as the case's own values given once.
    for (std::size_t j = 0; j < barrido.ejes.size(); ++j) {
        const double v = valores[j];
        switch (barrido.ejes[j].parametro) {
        case Parametro::aisladores: break;
        case Parametro::C:
            std::fill(c.C.begin(), c.C.end(), v * f);
            c.unicos.C = v * f;
            // While the case has an m, CT follows C. With C and m both swept, either order of the
            // axes ends in CT = m C, as each branch uses what the other has already set.
            if (c.m) {
                std::fill(c.CT.begin(), c.CT.end(), *c.m * v * f);
                c.unicos.CT = *c.m * v * f;
            }
            break;
        case Parametro::m:
            c.m = v;
            // m is a ratio and takes no unit factor; the C it multiplies has been scaled already.
            for (std::size_t k = 0; k < c.CT.size(); ++k) c.CT[k] = v * c.C[k];
            // A single CT stands for the whole string just when a single C does.
            c.unicos.CT = c.unicos.C ? std::optional(v * *c.unicos.C) : std::nullopt;
            break;
        case Parametro::CT:
            // m is dropped so that a C axis coming later does not recompute CT over the swept
            // value.
            c.m.reset();
            std::fill(c.CT.begin(), c.CT.end(), v * f);
            c.unicos.CT = v * f;
            break;
        case Parametro::CC:
            std::fill(c.CC.begin(), c.CC.end(), v * f);
            c.unicos.CC = v * f;
            break;
        case Parametro::kv: c.tension_kv = v; break;
        // tension_kv holds the phase-to-earth tension, so a line value is converted first.
        case Parametro::kv_linea: c.tension_kv = fase_tierra(v); break;
        }
    }
}

}  // namespace cadena
