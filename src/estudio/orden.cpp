// The table of the options of plovek-estudio, the reading of its command line through it, and
// the help text made from it.
#include "estudio/orden.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "estudios/fichas.h"
#include "formatos/escritores.h"
#include "formatos/numeros.h"

namespace estudio {
namespace {

using orden::Error;
using orden::ErrorDeUso;

// A whole number of at least 1.
std::variant<int, ErrorDeUso> entero(std::string_view opcion, const std::string& texto, const char* que) {
    const auto v = formatos::numero_de(texto);
    // The range test also covers the odd values: NaN differs from its own floor and infinity
    // exceeds 1e9, so both are refused along with 2.5 and 0.
    if (!v || *v != std::floor(*v) || *v < 1.0 || *v > 1e9) {
        return ErrorDeUso{std::string(opcion),
                          std::string("espera ") + que + " (un numero entero desde 1), no \"" + texto + "\""};
    }
    // The limit of 1e9 tested above lies within a 32-bit int, so the conversion cannot overflow,
    // and it drops nothing because the value is already whole.
    return static_cast<int>(*v);
}

// NOMBRE=INICIO:FIN:PASO, the three numbers kept in decimal as written.
std::variant<cadena::Eje, ErrorDeUso> rango(std::string_view nombre, const std::string& texto) {
    const std::string opcion(nombre);
    const std::size_t igual = texto.find('=');
    // Without an equals sign, substr takes the whole text, so a bare "kv" would still name a
    // parameter; the test of igual below is what refuses it. That test must come before igual + 1
    // is used as a position.
    const auto parametro = cadena::parametro_de(texto.substr(0, igual));
    if (igual == std::string::npos || !parametro) {
        return ErrorDeUso{opcion, "espera NOMBRE=INICIO:FIN:PASO con NOMBRE aisladores, m, C, CT, CC, kv o kv_linea, no \"" +
                                      texto + "\""};
    }
    cadena::Decimal v[3];
    std::size_t desde = igual + 1;
    // Cuts the three numbers at the colons. For "kv=10:20:5", igual is 2 and desde starts at 3;
    // the pieces end at 5, 8 and 10, the last being the end of the text, and give "10", "20" and
    // "5". A missing colon leaves fin at npos and is refused before fin + 1 could wrap round to 0
    // and start again at the name.
    for (int i = 0; i < 3; ++i) {
        const std::size_t fin = i < 2 ? texto.find(':', desde) : texto.size();
        const std::string numero = fin == std::string::npos ? "" : texto.substr(desde, fin - desde);
        const auto x = formatos::numero_de(numero);
        if (fin == std::string::npos || !x || (i == 2 && fin != texto.size())) {
            return ErrorDeUso{opcion, "espera NOMBRE=INICIO:FIN:PASO con tres numeros, no \"" + texto + "\""};
        }
        // The double x only tells whether the piece is a number and which message fits; the range
        // is built from the decimal, so its ends and step do not pass through binary rounding. A
        // finite number refused here has too many significant digits.
        const auto d = cadena::decimal_de(numero);
        if (!d) {
            return ErrorDeUso{opcion, texto + ": " + (std::isfinite(*x) ? "INICIO, FIN y PASO admiten a lo sumo 18 cifras significativas"
                                                                        : "INICIO, FIN y PASO deben ser numeros finitos")};
        }
        v[i] = *d;
        desde = fin + 1;
    }
    const cadena::Rango r(v[0], v[1], v[2]);
    // The range is checked together with its parameter, as what is admitted may depend on which
    // value is swept. An Eje is returned only after this check.
    if (auto e = cadena::comprobar_rango(*parametro, r)) return ErrorDeUso{opcion, texto + ": " + *e};
    return cadena::Eje{*parametro, r};
}

// A value of the case of the options, kept as typed: the case is made from them later.
template <std::optional<std::string> formatos::OpcionesDeCaso::*campo>
Error al_caso(Orden& o, std::string_view, const std::string& valor) {
    // The member to fill is a template argument, so each option of the case gets its own function
    // with the signature the table needs. Nothing is refused here: a malformed number is found
    // when main has the case made from these texts.
    o.caso.*campo = valor;
    return std::nullopt;
}

// A file of results to make in the format.
template <const formatos::Formato* formato>
Error salida(Orden& o, std::string_view opcion, const std::string& valor) {
    if (valor.empty()) return ErrorDeUso{std::string(opcion), "el nombre del archivo esta vacio"};
    // Files are kept in the order of the command line, together with the option that asked for
    // each, so that a later refusal can name it. The same option may add several entries here;
    // whether two of them reach the same file is checked in main, once all are known.
    o.salidas.push_back({std::string(opcion), valor, formato});
    return std::nullopt;
}

using orden::archivo;
using orden::bandera;

// A value of the run's study, read as its record's Toma says; the study's own option, a flag or
// the option of its first value, puts the study in the order. Precondition: `opcion` is an
// option of a study.
Error de_un_estudio(Orden& o, std::string_view opcion, const std::string& valor);

// The study whose record finds n, which --aisladores cannot be given with.
constexpr std::string_view busca_aisladores = [] {
    // Evaluated at compile time from the records, so the exclusion on --aisladores follows the
    // study that searches for n if its option is renamed. The loop stops at the first such record,
    // which is why the assertion below allows no second one: it would go without the exclusion.
    for (const estudios::Ficha& f : estudios::fichas) {
        if (f.busca_aisladores) return f.opcion;
    }
    return std::string_view();
}();
static_assert(std::count_if(std::begin(estudios::fichas), std::end(estudios::fichas),
                            [](const estudios::Ficha& f) { return f.busca_aisladores; }) <= 1,
              "--aisladores excludes one study that finds n");

// The options before the studies': the case's and the tension's.
constexpr Opcion antes_de_los_estudios[] = {
    {.nombre = "--aisladores", .valor = "N", .ayuda = "numero de aisladores (1 a 1000000)", .seccion = Seccion::caso,
     .excluye = busca_aisladores, .porque = "que busca el numero de aisladores",
     .leer = al_caso<&formatos::OpcionesDeCaso::aisladores>},
    {.nombre = "--C", .valor = "V", .ayuda = "capacitancia de cada aislador", .seccion = Seccion::caso,
     .leer = al_caso<&formatos::OpcionesDeCaso::C>},
    {.nombre = "--CT", .valor = "V", .ayuda = "capacitancia a tierra de cada nudo interior", .seccion = Seccion::caso,
     .leer = al_caso<&formatos::OpcionesDeCaso::CT>},
    {.nombre = "--m", .valor = "R", .ayuda = "o bien la razon m = CT/C", .seccion = Seccion::caso,
     .leer = al_caso<&formatos::OpcionesDeCaso::m>},
    {.nombre = "--CC", .valor = "V", .ayuda = "capacitancia al conductor de cada nudo interior (0)",
     .seccion = Seccion::caso, .leer = al_caso<&formatos::OpcionesDeCaso::CC>},
    {.nombre = "--unidad", .valor = "U", .ayuda = "pF (por defecto), nF, uF, F o pu", .seccion = Seccion::caso,
     .leer = al_caso<&formatos::OpcionesDeCaso::unidad>},
    {.nombre = "--titulo", .valor = "T", .ayuda = "titulo del caso (caso)", .seccion = Seccion::caso,
     .leer = al_caso<&formatos::OpcionesDeCaso::titulo>},
    {.nombre = "--G", .valor = "V", .ayuda = "conductancia de fuga de cada aislador en microsiemens",
     .seccion = Seccion::fuga, .leer = al_caso<&formatos::OpcionesDeCaso::G>},
    {.nombre = "--frecuencia-hz", .valor = "F", .ayuda = "frecuencia de la linea con fuga (50)",
     .seccion = Seccion::fuga, .leer = al_caso<&formatos::OpcionesDeCaso::frecuencia_hz>},

    {.nombre = "--kv", .valor = "KV", .ayuda = "tension fase-tierra en kV (sustituye la del caso), a lo sumo 10000 kV",
     .seccion = Seccion::tension, .grupo = Grupo::tension,
     .leer = orden::tension<&Orden::kv, orden::Tension::fase_tierra>},
    {.nombre = "--kv-linea", .valor = "KV", .ayuda = "tension entre fases en kV, dividida por la raiz de 3, a lo sumo 10000 kV",
     .seccion = Seccion::tension, .grupo = Grupo::tension,
     .leer = orden::tension<&Orden::kv, orden::Tension::entre_fases>},
};

// --help lists it after the sweep, whose cases it summarises.
constexpr Opcion resumen = {.nombre = "--resumen", .ayuda = "una linea por caso con su aislador mas solicitado",
                            .seccion = Seccion::estudios, .leer = bandera<&Orden::resumen>};

constexpr Opcion despues_de_los_estudios[] = {
    {.nombre = "--json", .ayuda = "resultados en JSON, un objeto por linea y caso", .seccion = Seccion::salidas,
     .leer = bandera<&Orden::json>},
    {.nombre = "--csv", .valor = "ARCHIVO", .ayuda = "tabla de los aisladores separada por punto y coma (- es la salida estandar)",
     .seccion = Seccion::salidas, .leer = salida<&formatos::tabla_csv>},
    {.nombre = "--svg", .valor = "ARCHIVO", .ayuda = "grafico de la tension de cada aislador de todos los casos (- es la salida estandar)",
     .seccion = Seccion::salidas, .leer = salida<&formatos::grafico_svg>},
    {.nombre = "--help", .ayuda = "muestra esta ayuda", .seccion = Seccion::salidas, .termina = true,
     .leer = bandera<&Orden::ayuda>},
    {.nombre = "--version", .ayuda = "muestra la version", .seccion = Seccion::salidas, .termina = true,
     .leer = bandera<&Orden::version>},
};

// Whether the study's first value is that of its own option.
constexpr bool tiene_propio(const estudios::Ficha& f) { return f.parametros.size() > 0 && f.parametros[0].opcion.empty(); }

// That value, or none.
constexpr const estudios::Parametro* propio(const estudios::Ficha& f) { return tiene_propio(f) ? &f.parametros[0] : nullptr; }

// These two kinds gather a list: de_un_estudio appends each new value to those already held. The
// other kinds replace the value, so repeating their option would silently lose the earlier one.
constexpr bool se_repite(estudios::Toma t) { return t == estudios::Toma::enteros || t == estudios::Toma::rangos; }

// Counts the entries that the construction of the table will write for the studies, and must skip
// the same records and values as it does. A study with an own value and one further option adds
// two: the own value has an empty option name and shares the study's entry.
constexpr std::size_t de_los_estudios = [] {
    std::size_t n = 1;  // --resumen
    for (const estudios::Ficha& f : estudios::fichas) {
        if (f.opcion.empty()) continue;
        n += 1;
        for (const estudios::Parametro& p : f.parametros) n += p.opcion.empty() ? 0 : 1;
    }
    return n;
}();

// The exact length of the table. If it were too small, the compile-time filling below would index
// past the array and fail to build; if too large, blank options would remain at the end.
constexpr std::size_t cuantas = std::size(antes_de_los_estudios) + de_los_estudios + std::size(despues_de_los_estudios);

// The table. Subtle: its order is that of --help and of the manual page, and it decides which
// mistake a command line with several is refused for: the first of a group names none, the
// second the clash. The studies' options are made from their records, in their order: each
// study's own, of the group of studies, then one for each other value, which needs the study's.
struct Tabla {
    Opcion opciones[cuantas];
};
// Built entirely at compile time, so the table needs no initialisation at start-up, and i runs
// through all its sections without gaps.
constexpr Tabla hecha = [] {
    Tabla t{};
    std::size_t i = 0;
    for (const Opcion& op : antes_de_los_estudios) t.opciones[i++] = op;
    for (const estudios::Ficha& f : estudios::fichas) {
        if (f.opcion.empty()) continue;
        // Subtle: no pointer is compared here, which the sanitizers' build cannot do at compile time.
        const bool con_valor = tiene_propio(f);
        // A study without an own value becomes a flag, with an empty valor. The test of con_valor
        // also guards parametros[0], which does not exist for a study without values.
        t.opciones[i++] = {.nombre = f.opcion,
                           .valor = con_valor ? f.parametros[0].valor : "",
                           .ayuda = f.ayuda,
                           .seccion = Seccion::estudios,
                           .repetible = con_valor && se_repite(f.parametros[0].toma),
                           .grupo = Grupo::estudio,
                           .leer = de_un_estudio};
        // The own value was already covered by the study's entry, so only values with an option
        // name get one here. Each requires the study's option, since such a value means nothing
        // without its study.
        for (const estudios::Parametro& otro : f.parametros) {
            if (otro.opcion.empty()) continue;
            t.opciones[i++] = {.nombre = otro.opcion,
                               .valor = otro.valor,
                               .ayuda = otro.ayuda,
                               .seccion = Seccion::estudios,
                               .requiere = f.opcion,
                               .leer = de_un_estudio};
        }
        // This is the one entry that does not come from a record, and the 1 that de_los_estudios
        // starts from. The count holds only while exactly one listed record is the sweep's.
        if (f.alternativa == estudios::alternativa<estudios::Barrido>) t.opciones[i++] = resumen;
    }
    for (const Opcion& op : despues_de_los_estudios) t.opciones[i++] = op;
    return t;
}();
// A reference to the array rather than a pointer keeps the length in the type, so the check below,
// the loops and the span of opciones() cover the whole table.
constexpr const Opcion (&tabla)[cuantas] = hecha.opciones;

static_assert(orden::bien_formada(tabla), "an option of the table is not well formed");

Error de_un_estudio(Orden& o, std::string_view opcion, const std::string& valor) {
    using estudios::Toma;
    // Finds the record again from the option's name, because one function serves every option of
    // the studies. An own option leaves p at the study's first value, or null for a flag; any
    // other option points p at its value. The table gives this function only to options taken from
    // these records, so f is set when the loop ends.
    const estudios::Ficha* f = nullptr;
    const estudios::Parametro* p = nullptr;
    for (const estudios::Ficha& ficha : estudios::fichas) {
        if (ficha.opcion == opcion) f = &ficha, p = propio(ficha);
        for (const estudios::Parametro& otro : ficha.parametros) {
            if (!otro.opcion.empty() && otro.opcion == opcion) f = &ficha, p = &otro;
        }
    }
    // The study is made anew only when the order holds another one. A second --barrido thus adds
    // to the ranges already read, and a value given before its study's own option is not wiped
    // when that option arrives.
    if (o.estudio.index() != f->alternativa) o.estudio = f->nuevo();
    if (!p) return std::nullopt;
    const std::string que = std::string(p->que) + " " + std::string(p->valor);
    switch (p->toma) {
    case Toma::entero:
    case Toma::enteros: {
        // Both kinds read one whole number per use of the option; they part only in whether it
        // replaces the value or joins a list.
        auto K = entero(opcion, valor, que.c_str());
        if (auto* e = std::get_if<ErrorDeUso>(&K)) return *e;
        if (p->toma == Toma::entero) {
            p->poner(o.estudio, std::get<int>(K));
            return std::nullopt;
        }
        // The list is taken from the study, extended and put back. Duplicates are compared as
        // integers, not as typed text, while the message quotes the text.
        auto lista = std::get<std::vector<int>>(p->valor_de(o.estudio));
        if (std::find(lista.begin(), lista.end(), std::get<int>(K)) != lista.end()) {
            return ErrorDeUso{std::string(opcion), std::string(p->que) + " " + valor + " se da mas de una vez"};
        }
        lista.push_back(std::get<int>(K));
        p->poner(o.estudio, std::move(lista));
        return std::nullopt;
    }
    case Toma::kv: {
        auto t = orden::tension_en_kv(opcion, valor);
        if (auto* e = std::get_if<ErrorDeUso>(&t)) return *e;
        p->poner(o.estudio, std::get<double>(t));
        return std::nullopt;
    }
    case Toma::medidas:
        // Only the file's name is stored. The numbers cannot be read yet, because how many are
        // expected depends on the insulators of each case; main reads them per case and puts them
        // into the study then.
        return archivo<&Orden::medidas>(o, opcion, valor);
    case Toma::porcentaje: {
        const auto x = formatos::numero_de(valor);
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // too. The ends 0 and 100 are accepted.
        if (!x || !(*x >= 0.0 && *x <= 100.0)) {
            return ErrorDeUso{std::string(opcion), "espera un porcentaje de 0 a 100, no \"" + valor + "\""};
        }
        p->poner(o.estudio, *x);
        return std::nullopt;
    }
    case Toma::si_no:
        // Being given is the whole meaning of the option, so valor is not looked at.
        p->poner(o.estudio, true);
        return std::nullopt;
    case Toma::rangos: {
        auto r = rango(opcion, valor);
        if (auto* e = std::get_if<ErrorDeUso>(&r)) return *e;
        // Ranges keep the order in which they were typed, which is the order of the names in the
        // headers of a sweep's results. How they fit together is judged in del_conjunto, when all
        // of them are present.
        auto ejes = std::get<std::vector<cadena::Eje>>(p->valor_de(o.estudio));
        ejes.push_back(std::get<cadena::Eje>(std::move(r)));
        p->poner(o.estudio, std::move(ejes));
        return std::nullopt;
    }
    }
    return std::nullopt;
}

// The sweep of the order: none without --barrido.
const cadena::Barrido& barrido_de(const Orden& o) {
    // An empty sweep that outlives the call, so that a reference can be returned in both cases and
    // the callers need no test for its absence. The other reference points into the order and
    // holds only while its study stays the same.
    static const cadena::Barrido ninguno;
    const auto* b = std::get_if<estudios::Barrido>(&o.estudio);
    return b ? b->barrido : ninguno;
}

// A value of the case of the options with a CASO, which is the case.
Error con_un_caso(const orden::Dados& d) {
    if (d.posicionales.empty()) return std::nullopt;
    // The walk follows the table, not the command line: with --C and --aisladores both given
    // beside a file, --aisladores is the one named. The tension's options are left out on purpose
    // of the rule, since --kv replaces the tension of a case read from a file.
    for (const Opcion& op : tabla) {
        if ((op.seccion == Seccion::caso || op.seccion == Seccion::fuga) && d.dada(op.nombre)) {
            return ErrorDeUso{std::string(op.nombre), "no puede darse con un CASO: el caso es el del archivo"};
        }
    }
    return std::nullopt;
}

// The cases, and the checks of the whole order once every value is read.
Error del_conjunto(const orden::Dados& d, Orden& o) {
    o.casos = d.posicionales;
    for (const std::string& caso : o.casos) {
        if (caso.empty()) return ErrorDeUso{"CASO", "el nombre del caso esta vacio"};
    }
    const cadena::Barrido& barrido = barrido_de(o);
    const std::string de_barrido(estudios::ficha_de<estudios::Barrido>().opcion);
    if (auto e = cadena::comprobar_barrido(barrido)) return ErrorDeUso{de_barrido, *e};
    // A swept tension replaces the option's: an option of the other kind would be lost unseen.
    for (const cadena::Eje& e : barrido.ejes) {
        // Asks which option was typed, because --kv and --kv-linea both store into the same field
        // and its value no longer tells them apart. Sweeping kv together with --kv passes: both
        // are phase-to-earth, and the swept values take over.
        if (e.parametro == cadena::Parametro::kv && d.dada("--kv-linea")) {
            return ErrorDeUso{"--kv-linea", "no puede darse con " + de_barrido +
                                                " kv, que barre la tension fase-tierra (barra kv_linea)"};
        }
        if (e.parametro == cadena::Parametro::kv_linea && d.dada("--kv")) {
            return ErrorDeUso{"--kv", "no puede darse con " + de_barrido + " kv_linea, que barre la tension entre fases (barra kv)"};
        }
    }
    // Every combination is run for every file: 50 combinations over 3 files make 150 cases.
    // Without files, the options describe a single case, hence the minimum of 1.
    const std::uint64_t casos = barrido.casos() * std::max<std::uint64_t>(1, o.casos.size());
    // Formats with a limit of their own come before the general limit, so that a run too large for
    // one of its files is refused under that file's option. A format without a limit has no
    // function here.
    for (const Salida& s : o.salidas) {
        if (!s.formato->no_admite) continue;
        if (auto e = s.formato->no_admite(casos)) return ErrorDeUso{s.opcion, *e};
    }
    if (casos > cadena::casos_max) {
        return ErrorDeUso{de_barrido, "da mas de " + std::to_string(cadena::casos_max) + " casos"};
    }
    return std::nullopt;
}

}  // namespace

// The span refers to the constant table, so it stays valid for the whole run.
std::span<const Opcion> opciones() { return tabla; }

std::variant<Orden, ErrorDeUso> leer_orden(const std::vector<std::string>& argumentos) {
    // The two hooks divide the checks: con_un_caso needs only what was typed, while del_conjunto
    // needs the values already stored in the order, such as the ranges and the files.
    return orden::leer(opciones(), argumentos, {.antes = con_un_caso, .despues = del_conjunto});
}

std::string ayuda() {
    // The sections stand in the same order as their options in the table. An option of a new
    // section needs an entry here as well as its place in the table.
    constexpr orden::Apartado<Seccion> apartados[] = {{Seccion::caso, ""},
                                                      {Seccion::fuga, ""},
                                                      {Seccion::tension, ""},
                                                      {Seccion::estudios, "Estudios (uno por orden):\n"},
                                                      {Seccion::salidas, ""}};
    return orden::ayuda(
        "Uso: plovek-estudio [CASO ...] [OPCIONES]\n"
        "\n"
        "Calcula como se reparte la tension del conductor entre los aisladores de una\n"
        "cadena: la tension de cada aislador, la eficiencia de la cadena y el aislador\n"
        "mas y menos solicitado. Cada CASO es un archivo de caso .toml o un archivo de\n"
        "datos de plovek; sin CASO, el caso se da con las opciones:\n",
        opciones(),
        "\n"
        "Estado de salida: 0 si todo va bien, 1 si un archivo no se puede usar o un\n"
        "caso no es valido, 2 si la orden esta mal escrita.\n",
        std::span<const orden::Apartado<Seccion>>(apartados));
}

}  // namespace estudio
