// The record of each study, from which every front end is made: the command's options of the
// studies, the module's functions and the page's select of a study and its fields. Each record
// names the study in every front end, says what values it takes and which cases it fits.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "estudios/estudio.h"

namespace estudios {

// What a value of a study is; each front end reads it in its own words.
enum class Toma {
    entero,      // a whole number from 1
    enteros,     // whole numbers from 1, each once; the command's option is given again for each
    kv,          // a tension above 0, in kV
    medidas,     // the voltage measured on each insulator; the command reads them from a file
    porcentaje,  // from 0 to 100
    si_no,       // yes or no; the command's flag
    rangos,      // the ranges of a sweep; the command's option is given again for each
};

// A value as a front end read it: the type that its Toma holds (entero int, enteros a list of
// int, kv and porcentaje double, medidas a list of double, si_no bool, rangos the axes).
using Dado = std::variant<int, std::vector<int>, double, std::vector<double>, bool, std::vector<cadena::Eje>>;

// A value's field on the page: its id (empty when the page does not take the value), the label
// and the note beside it (UTF-8, as the page shows them), the text it starts with, and for a
// list typed in one field, what the list is in a refusal.
struct Campo {
    std::string_view id = {}, rotulo = {}, nota = {}, inicial = {}, varios = {};
};

// One value a study takes. The first is the value of the study's own option, unless it has an
// option of its own; the module takes the first as required and the others with the study's
// defaults. Every name is a literal, whose text ends in NUL.
struct Parametro {
    Toma toma = {};
    std::string_view opcion = {};   // its own option in the command: "--tolerancia"; empty for none
    std::string_view valor = {};    // the value's name in --help: "K"; empty for a flag
    std::string_view ayuda = {};    // --help's paragraph of its own option
    std::string_view que = {};      // what a value is, in a refusal: "el numero de nudos" (K)
    std::string_view palabra = {};  // the module's argument
    Campo campo = {};
    // The value as the study holds it, and the study with the value given (a list whole).
    Dado (*valor_de)(const Estudio&) = nullptr;
    void (*poner)(Estudio&, Dado) = nullptr;
};

// The values of a study, at most three.
class Parametros {
public:
    constexpr Parametros() = default;
    constexpr Parametros(std::initializer_list<Parametro> lista) {
        for (const Parametro& p : lista) p_[n_++] = p;
    }
    constexpr const Parametro* begin() const { return p_.data(); }
    constexpr const Parametro* end() const { return p_.data() + n_; }
    constexpr std::size_t size() const { return n_; }
    constexpr const Parametro& operator[](std::size_t i) const { return p_[i]; }

private:
    std::array<Parametro, 3> p_{};
    std::size_t n_ = 0;
};

struct Ficha {
    std::size_t alternativa = 0;    // its alternative of Estudio
    Estudio (*nuevo)() = nullptr;   // the study with its values' defaults
    std::string_view opcion = {};   // the command's option: "--anillo-parcial"; empty for the case as it stands
    std::string_view ayuda = {};    // --help's paragraph of it
    std::string_view funcion = {};  // the module's function, which names the study in its refusals
    std::string_view doc = {};      // the module's help of the function
    std::string_view pagina = {};   // the page's value of the study; empty for one the page does not give
    std::string_view rotulo = {};   // the page's name of it (UTF-8)
    Parametros parametros = {};
    bool busca_aisladores = false;  // it finds n: the case may come without it
    bool larga = false;             // its search may be long, and stops at cadena::parada
    // Why a case given as a network does not take it; empty when it does.
    std::string_view no_en_red = {};
};

namespace detalle {

template <typename M>
struct Miembro;
template <typename C, typename T>
struct Miembro<T C::*> {
    using Clase = C;
};

// The member at the end of a path of members from a study's alternative.
template <auto primero, auto... resto>
struct Camino {
    using Alternativa = typename Miembro<decltype(primero)>::Clase;
    template <typename A>
    static auto& en(A& a) {
        return ((a.*primero).*....*resto);
    }
    static Dado valor_de(const Estudio& e) { return en(std::get<Alternativa>(e)); }
    static void poner(Estudio& e, Dado d) {
        auto& x = en(std::get<Alternativa>(e));
        x = std::get<std::remove_reference_t<decltype(x)>>(std::move(d));
    }
};

template <typename E, std::size_t i = 0>
constexpr std::size_t alternativa() {
    if constexpr (std::is_same_v<std::variant_alternative_t<i, Estudio>, E>) {
        return i;
    } else {
        return alternativa<E, i + 1>();
    }
}

}  // namespace detalle

// The index of the study E among the alternatives of Estudio.
template <typename E>
inline constexpr std::size_t alternativa = detalle::alternativa<E>();

// The record of the study E.
template <typename E>
constexpr Ficha ficha(Ficha f) {
    f.alternativa = alternativa<E>;
    f.nuevo = []() -> Estudio { return E{}; };
    return f;
}

// The value held at the path of members `camino` of its study's alternative.
template <auto... camino>
constexpr Parametro en(Parametro p) {
    p.valor_de = detalle::Camino<camino...>::valor_de;
    p.poner = detalle::Camino<camino...>::poner;
    return p;
}

// The records, in the order of the command's --help and the page's select.
inline constexpr Ficha fichas[] = {
    ficha<Sencillo>({.funcion = "resolver",
                     .doc = "Resuelve el caso: las ecuaciones nodales de la cadena en O(n). Devuelve una Solucion:\n"
                            "  titulo, aisladores    los del caso\n"
                            "  caso                  el caso resuelto (con el CC del anillo cuando lo hay)\n"
                            "  tension_pu            |V(k) - V(k-1)| de cada aislador k desde el 1, en pu (n valores)\n"
                            "  potencial_pu          V(k) de cada union k desde tierra, en pu (n+1 valores)\n"
                            "  tension_kv            la tension de cada aislador en kV; None sin tension\n"
                            "  fase_grados           el angulo de cada tension respecto de U en grados; None sin fuga\n"
                            "  eficiencia            1 / (n x la mayor tension de aislador), una fraccion\n"
                            "  mas_solicitado        (aislador, tension_pu) del aislador con mas tension\n"
                            "  menos_solicitado      (aislador, tension_pu) del aislador con menos tension\n"
                            "  como_dict()           el objeto que plovek-estudio --json escribe para el caso\n"
                            "y los valores que dan los otros estudios, None aqui: anillo_CC, anillo_realizable,\n"
                            "eficiencia_sin_anillo (anillo), anillo_X (anillo_parcial), fallados,\n"
                            "mas_solicitado_sin_fallo (fallado), ajuste (ajustar) y aisladores_para.",
                     .pagina = "ninguno",
                     .rotulo = "Ninguno"}),
    ficha<Anillo>({.opcion = "--anillo",
                   .ayuda = "anillo de guarda: las CC(k) que dan a cada aislador 1/n de la tension, y los "
                            "resultados con el",
                   .funcion = "anillo",
                   .doc = "El anillo de guarda: las CC(k) = (k CT(k) + C(k) - C(k+1)) / (n - k) que dan a cada\n"
                          "aislador 1/n de la tension; sustituyen el CC del caso y la solucion es la del caso con\n"
                          "el anillo. Una union que necesitaria una capacitancia negativa no es realizable y toma 0;\n"
                          "si el anillo asi realizable da menos eficiencia que la cadena sin anillo\n"
                          "(eficiencia_sin_anillo), UserWarning.",
                   .pagina = "anillo",
                   .rotulo = "Anillo de guarda"}),
    ficha<AnilloParcial>({.opcion = "--anillo-parcial",
                          .ayuda = "anillo en los K nudos mas cercanos al conductor: la capacitancia X que mas alivia al aislador mas "
                                   "solicitado",
                          .funcion = "anillo_parcial",
                          .doc = "Un anillo que une las K uniones mas cercanas al conductor con una misma capacitancia X\n"
                                 "anadida: la X >= 0 que hace minima la tension del aislador mas solicitado (anillo_X, en\n"
                                 "la unidad del caso; eficiencia_sin_anillo). K de 1 a n-1. Si ningun anillo alivia la\n"
                                 "cadena, X es 0 y UserWarning.",
                          .pagina = "anillo-parcial",
                          .rotulo = "Anillo parcial",
                          .parametros = {en<&AnilloParcial::K>(
                              {.toma = Toma::entero,
                               .valor = "K",
                               .que = "el numero de nudos",
                               .palabra = "K",
                               .campo = {.id = "K", .rotulo = "K", .nota = "nudos del anillo, desde el conductor", .inicial = "1"}})},
                          .larga = true}),
    ficha<Fallados>({.opcion = "--fallado",
                     .ayuda = "el aislador K en cortocircuito (se repite para varios)",
                     .funcion = "fallado",
                     .doc = "La cadena con los aisladores de la lista (numerados desde 1) en cortocircuito: su\n"
                            "tension es 0 y los sanos se reparten U; mas_solicitado_sin_fallo es el de la cadena sana.",
                     .pagina = "fallado",
                     .rotulo = "Aisladores fallados",
                     .parametros = {en<&Fallados::aisladores>({.toma = Toma::enteros,
                                                               .valor = "K",
                                                               .que = "el aislador",
                                                               .palabra = "fallados",
                                                               .campo = {.id = "fallados",
                                                                         .rotulo = "Fallados",
                                                                         .nota = "en cortocircuito, como 3, 5",
                                                                         .inicial = "1",
                                                                         .varios = "los aisladores en cortocircuito"}})}}),
    // A network takes the sweeps of kv and kv_linea alone, which its check tells.
    ficha<Barrido>(
        {.opcion = "--barrido",
         .ayuda = "barre aisladores, m, C, CT, CC, kv o kv_linea (tension entre fases); se repite: todas "
                  "las combinaciones, la primera mas lenta",
         .funcion = "barrido",
         .doc = "barrido(caso, **{NOMBRE: valores}): cada combinacion de los valores (una lista o un\n"
                "numero; el primer nombre varia mas despacio), NOMBRE uno de aisladores, m, C, CT, CC (en\n"
                "la unidad del caso), kv (fase-tierra) o kv_linea (entre fases). Se calcula en C++ en\n"
                "todos los nucleos en que el proceso puede correr, o en hilos=N. Ctrl-C lo detiene\n"
                "(KeyboardInterrupt). Devuelve un dict de arrays de numpy, uno por caso: eficiencia,\n"
                "aislador (int64, el mas solicitado), tension_pu, tension_kv (NaN sin tension) y uno por\n"
                "nombre barrido.",
         .parametros = {en<&Barrido::barrido, &cadena::Barrido::ejes>({.toma = Toma::rangos, .valor = "NOMBRE=INICIO:FIN:PASO"})}}),
    ficha<AisladoresPara>(
        {.opcion = "--aisladores-para",
         .ayuda = "el menor numero de aisladores cuyo aislador mas solicitado no pasa de KV kV",
         .funcion = "aisladores_para",
         .doc = "El caso con el menor n (hasta 1000) cuyo aislador mas solicitado lleva como mucho kv kV,\n"
                "con los C, CT y CC unicos del caso y su tension. aisladores puede faltar en el caso.\n"
                "aisladores_para da {'kv_max', 'aisladores'}. Si ningun n basta, ValueError con la menor\n"
                "tension alcanzada y su n.",
         .pagina = "aisladores-para",
         .rotulo = "Aisladores para un límite",
         .parametros = {en<&AisladoresPara::kv_max>({.toma = Toma::kv,
                                                     .valor = "KV",
                                                     .palabra = "kv",
                                                     .campo = {.id = "kv-max", .rotulo = "Límite", .nota = "kV del más solicitado"}})},
         .busca_aisladores = true,
         .no_en_red = "la red no dice cuales serian los acoplamientos de otro numero de aisladores"}),
    ficha<Ajuste>(
        {.opcion = "--ajustar",
         .ayuda = "ajusta m a las tensiones medidas (una por linea, en kV si hay tension, si no en pu) y "
                  "senala los sospechosos",
         .funcion = "ajustar",
         .doc = "Ajusta m (y CC con ajustar_cc) por minimos cuadrados a las tensiones medidas de cada\n"
                "aislador (n valores desde el 1, en kV con tension, si no en pu) y senala sospechosos\n"
                "(aisladores de valor cero): los que quedan mas de tolerancia % por debajo del modelo,\n"
                "que se modelan en cortocircuito. La solucion usa el ajuste; ajuste da m, CC, residuo y\n"
                "sospechosos.",
         .parametros = {en<&Ajuste::medidas>({.toma = Toma::medidas, .valor = "MEDIDAS", .palabra = "medidas"}),
                        en<&Ajuste::opciones, &cadena::OpcionesDeAjuste::ajustar_CC>(
                            {.toma = Toma::si_no, .opcion = "--ajustar-cc", .ayuda = "ajusta tambien CC", .palabra = "ajustar_cc"}),
                        en<&Ajuste::opciones, &cadena::OpcionesDeAjuste::tolerancia>(
                            {.toma = Toma::porcentaje,
                             .opcion = "--tolerancia",
                             .valor = "P",
                             .ayuda = "sospechoso: mas de P % por debajo del modelo (30)",
                             .palabra = "tolerancia"})},
         .larga = true,
         .no_en_red = "m y CC son valores de la escalera, no de una red"}),
};

namespace detalle {

// A name given to the module's binding as a C string: a literal's whole text, followed by its NUL.
constexpr bool literal(std::string_view t) { return t.data() != nullptr && t.data()[t.size()] == '\0'; }

// Each alternative of Estudio has one record, no two studies share a name in a front end, and the
// module's names are literals.
constexpr bool una_por_estudio() {
    for (std::size_t a = 0; a < std::variant_size_v<Estudio>; ++a) {
        int veces = 0;
        for (const Ficha& f : fichas) veces += f.alternativa == a ? 1 : 0;
        if (veces != 1) return false;
    }
    for (const Ficha& f : fichas) {
        if (!literal(f.funcion) || !literal(f.doc)) return false;
        for (const Parametro& p : f.parametros) {
            if (!p.palabra.empty() && !literal(p.palabra)) return false;
        }
        for (const Ficha& g : fichas) {
            if (&f == &g) continue;
            if (f.funcion == g.funcion || (!f.opcion.empty() && f.opcion == g.opcion) || (!f.pagina.empty() && f.pagina == g.pagina)) {
                return false;
            }
        }
    }
    return true;
}
static_assert(una_por_estudio(), "each study has one record, and its names are its own");

}  // namespace detalle

// Whether the study takes the ranges of a sweep: the module's sweep takes them by name, in a
// function of its own.
constexpr bool por_rangos(const Ficha& f) {
    for (const Parametro& p : f.parametros) {
        if (p.toma == Toma::rangos) return true;
    }
    return false;
}

// The record of the study.
const Ficha& ficha_de(const Estudio& estudio);

template <typename E>
constexpr const Ficha& ficha_de() {
    for (const Ficha& f : fichas) {
        if (f.alternativa == alternativa<E>) return f;
    }
    return fichas[0];  // never: every study has its record (una_por_estudio)
}

}  // namespace estudios
