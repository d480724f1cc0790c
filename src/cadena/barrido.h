// Sweeps: a case computed over every combination of values of some of its parameters, each
// parameter with its axis of values, on every core: its results delivered in order, or by index.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "cadena/analisis.h"
#include "cadena/caso.h"
#include "cadena/en-paralelo.h"
#include "cadena/resolver.h"

namespace cadena {

// The parameters a sweep can vary: the number of insulators, m = CT/C, C, CT and CC (every
// insulator or joint alike, in the case's unit), the line-to-earth tension in kV and the
// line-to-line one (divided by the square root of 3).
enum class Parametro { aisladores, m, C, CT, CC, kv, kv_linea };

std::optional<Parametro> parametro_de(std::string_view nombre);
std::string_view nombre(Parametro parametro);

// A number exactly as written in decimal: cifras x 10^exponente.
struct Decimal {
    std::int64_t cifras = 0;
    int exponente = 0;

    double valor() const;  // the nearest double
};

// The decimal that the whole text spells (an optional sign, digits with an optional point, an
// optional exponent: "0.1", "-2.5e-3", "+40"); none for any other text, for a value that is not
// finite, or for more than 18 significant digits.
std::optional<Decimal> decimal_de(std::string_view texto);

// The values INICIO + i PASO for i = 0 .. floor((FIN - INICIO) / PASO + 1e-9), each computed
// in decimal, so exactly at the digits the range was written with, then taken to the nearest
// double: 0:0.7:0.1 gives 0.3 where the sum of doubles gives 0.30000000000000004.
class Rango {
public:
    Rango(Decimal inicio, Decimal fin, Decimal paso);

    std::uint64_t cuantos() const;  // precondition: comprobar_rango finds no fault
    double valor(std::uint64_t i) const;
    // The number of values before the bound casos_max, as a real number (below 1 when the
    // step leads away from fin).
    double cuantos_sin_limite() const;
    // True when inicio and paso are whole numbers, and so every value.
    bool entero() const;
    const Decimal& paso() const { return paso_; }

private:
    Decimal inicio_, fin_, paso_;
    // The three as whole multiples of 10^exponente_, when they fit in 64 bits.
    bool exacto_ = false;
    std::int64_t i_ = 0, f_ = 0, p_ = 0;
    int exponente_ = 0;
};

// One parameter of a sweep and its values: a range, or a list given value by value.
struct Eje {
    Parametro parametro;
    std::variant<Rango, std::vector<double>> valores;

    std::uint64_t cuantos() const;
    double valor(std::uint64_t i) const;
};

// The most cases a sweep computes.
inline constexpr std::uint64_t casos_max = 100000000;

// Why the parameter cannot take the value (aisladores whole from 1 to aisladores_max, C above 0,
// kv and kv_linea above 0 and at most tension_kv_max, m, CT and CC not below 0, every value
// finite); nothing when it can.
std::optional<std::string> comprobar_valor(Parametro parametro, double valor);

// What makes a range wrong in itself: a step of 0, a step whose sign does not lead from inicio
// to fin, more than casos_max values, a step or start that is not whole for aisladores, or
// values the parameter cannot take.
std::optional<std::string> comprobar_rango(Parametro parametro, const Rango& rango);

// Several axes, all their combinations, the first axis varying slowest.
struct Barrido {
    std::vector<Eje> ejes;

    // The number of combinations, or casos_max + 1 when there are more than casos_max.
    std::uint64_t casos() const;
    // The values of combination i, one per axis.
    void valores(std::uint64_t i, std::span<double> valores) const;
    // The most insulators a case of the sweep of `caso` has.
    int aisladores_max(const Caso& caso) const;
};

// What makes the sweep unusable: a parameter twice, both m and CT, both kv and kv_linea, more
// than casos_max combinations. Each range must have passed comprobar_rango, each value of a list
// comprobar_valor.
std::optional<std::string> comprobar_barrido(const Barrido& barrido);

// What makes the sweep unusable for the case: aisladores for a case whose values differ along
// the string (see uniforme in aisladores-para.h), or for a case of one insulator given without CT.
std::optional<std::string> comprobar_barrido(const Barrido& barrido, const Caso& caso);

// The case with the values of one combination: aisladores resizes it first, C replaces every
// C (and CT = m C when the case gives m), m gives CT = m C, CT replaces every CT (the case then
// gives no m), CC every CC, kv the tension, kv_linea the tension divided by the square root of
// 3. Capacitances are given in the case's unit; a value replaced is then given once (Caso::unicos).
// Precondition: comprobar_barrido(barrido, caso) finds no fault.
Caso caso_del_barrido(const Caso& caso, const Barrido& barrido, std::span<const double> valores);
// The same into c, whose storage is reused.
void caso_del_barrido(const Caso& caso, const Barrido& barrido, std::span<const double> valores,
                      Caso& c);

// Where a sweep computes a case: the members caso, solucion and analisis of this type, or of a
// caller's own type that has them (its other members are the caller's).
struct Calculado {
    Caso caso;
    Solucion solucion;
    Analisis analisis;
};

// A chunk of a sweep holds about this many insulators unless the caller says otherwise, and a
// case of more is alone in its chunk.
inline constexpr std::uint64_t aisladores_por_trozo = 4096;
// The insulators of all the chunks held at once stay within about this many (a chunk per thread
// and two more are held, and the threads are fewer when the cases are long).
inline constexpr std::uint64_t aisladores_en_vuelo = std::uint64_t{1} << 23;

namespace detalle {

// The most insulators a case of the sweeps of `casos` has, at least 1.
inline std::uint64_t aisladores_max(std::span<const Caso> casos, const Barrido& barrido) {
    std::uint64_t n_max = 1;
    for (const Caso& caso : casos) n_max = std::max<std::uint64_t>(n_max, barrido.aisladores_max(caso));
    return n_max;
}

// The cases of the sweeps of `casos` and the cases of a chunk of about por_trozo insulators.
struct Trozos {
    std::uint64_t total, trozo;
};
inline Trozos trozos(std::span<const Caso> casos, const Barrido& barrido, std::uint64_t por_trozo) {
    return {barrido.casos() * casos.size(), std::max<std::uint64_t>(1, por_trozo / aisladores_max(casos, barrido))};
}

}  // namespace detalle

// Computes the cases desde .. hasta - 1 of the sweeps of `casos` one after the other into caja,
// and calls preparar(i, valores, caja) after each; valores holds the combination's values.
template <typename Caja, typename Preparar>
void calcular_trozo(std::span<const Caso> casos, const Barrido& barrido, std::uint64_t desde, std::uint64_t hasta,
                    std::vector<double>& valores, Caja& caja, Preparar&& preparar) {
    const std::uint64_t por_caso = barrido.casos();
    valores.resize(barrido.ejes.size());
    for (std::uint64_t i = desde; i < hasta; ++i) {
        barrido.valores(i % por_caso, valores);
        caso_del_barrido(casos[i / por_caso], barrido, valores, caja.caso);
        resolver(caja.caso, caja.solucion);
        caja.analisis = analizar(caja.solucion);
        preparar(i, std::span<const double>(valores), caja);
    }
}

// Computes the sweep of each case of `casos` in turn: case i (0 .. casos.size() x
// barrido.casos() - 1) is combination i % barrido.casos() of the case i / barrido.casos(). The
// cases are computed in chunks of consecutive i, of about `por_trozo` insulators, on worker
// threads (one per core, or `hilos`, or fewer so that aisladores_en_vuelo holds), each into a Caja that the chunk reuses case after
// case; for each, on its worker, preparar(i, valores, caja, lote) with the combination's values
// (one per axis). Each chunk has its Lote, cleared (lote.clear()) before its first case. On the
// calling thread, in order, entregar(hasta, caja, lote) for each chunk, `hasta` the cases done
// with it and `caja` still holding its last case. When entregar returns false no further chunk
// is delivered and barrer returns false. A case of more than por_trozo insulators is alone in
// its chunk.
// Subtle: cajas and lotes are reused for later chunks: what preparar keeps in a lote it must
// let clear() empty. Memory grows with the chunks held, never with the number of cases.
// Precondition: comprobar_barrido(barrido) and comprobar_barrido(barrido, caso) of each case
// find no fault, and each case passes comprobar.
template <typename Caja, typename Lote, typename Preparar, typename Entregar>
bool barrer(std::span<const Caso> casos, const Barrido& barrido, Preparar preparar, Entregar entregar,
            std::uint64_t por_trozo = aisladores_por_trozo, unsigned hilos = 0) {
    const auto [total, trozo] = detalle::trozos(casos, barrido, por_trozo);
    const std::uint64_t n_max = detalle::aisladores_max(casos, barrido);
    if (hilos == 0) hilos = std::max(1u, std::thread::hardware_concurrency());
    const std::uint64_t caben = aisladores_en_vuelo / (trozo * n_max);  // chunks, hilos + 2 of them held
    hilos = static_cast<unsigned>(std::min<std::uint64_t>(hilos, caben > 3 ? caben - 2 : 1));

    struct Hueco {
        Caja caja{};
        Lote lote{};
        std::vector<double> valores;
    };
    return en_paralelo<Hueco>(
        total, trozo,
        [&](std::uint64_t desde, std::uint64_t hasta, Hueco& h) {
            h.lote.clear();
            calcular_trozo(casos, barrido, desde, hasta, h.valores, h.caja,
                           [&](std::uint64_t i, std::span<const double> valores, Caja& caja) {
                               preparar(i, valores, caja, h.lote);
                           });
        },
        [&](std::uint64_t hasta, Hueco& h) { return entregar(hasta, h.caja, h.lote); }, hilos);
}

// The sweep of each case of `casos` as barrer computes it, case i for i in 0 .. casos.size() x
// barrido.casos() - 1, but with the chunks taken by whichever worker is free and in no set order:
// for each case, on its worker, preparar(i, valores, caja), which writes what it keeps by i. Each
// worker holds one Caja, reused case after case, so the workers allocate nothing per case once
// their first chunk is done. Meanwhile the calling thread calls vigilar() about every 20 ms;
// when it returns false the workers stop after their chunk and barrer_por_indice returns false.
// Precondition: as for barrer.
template <typename Caja, typename Preparar, typename Vigilar>
bool barrer_por_indice(std::span<const Caso> casos, const Barrido& barrido, Preparar preparar, Vigilar vigilar,
                       std::uint64_t por_trozo = aisladores_por_trozo, unsigned hilos = 0) {
    const auto [total, trozo] = detalle::trozos(casos, barrido, por_trozo);
    if (hilos == 0) hilos = std::max(1u, std::thread::hardware_concurrency());
    const std::uint64_t caben = aisladores_en_vuelo / (trozo * detalle::aisladores_max(casos, barrido));
    hilos = static_cast<unsigned>(std::min<std::uint64_t>(hilos, std::max<std::uint64_t>(1, caben)));

    struct Hueco {
        Caja caja{};
        std::vector<double> valores;
    };
    return en_paralelo_sin_orden<Hueco>(
        total, trozo,
        [&](std::uint64_t desde, std::uint64_t hasta, Hueco& h) {
            calcular_trozo(casos, barrido, desde, hasta, h.valores, h.caja, preparar);
        },
        vigilar, hilos);
}

}  // namespace cadena
