// The making of a case from its description, with every refusal worded for its source.
#include "formatos/descripcion.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <utility>

#include "cadena/red.h"
#include "formatos/caso-toml.h"

namespace formatos {
namespace {

using cadena::Caso;
using cadena::Defecto;

// Makes a checked cadena::Caso out of a Descripcion, or returns a Negativa for the first fault it
// meets. caso_de hands the description to a Hechura, whose caso() settles the title, the unit and
// the number of insulators first, because the lengths of the arrays depend on that number, then
// the capacitances, the voltage, the leakage and the frequency. A network takes the branch through
// red(), which gives the capacitances and, if need be, the number. cadena::comprobar then judges
// the whole case before its units are converted. Refusals are built by fallo or entera, which word
// them for the source.
std::size_t indice(std::string_view nombre) {
    for (std::size_t i = 0; i < claves.size(); ++i) {
        if (claves[i].nombre == nombre) return i;
    }
    return claves.size();
}

// One description being made into a case: each refusal is worded as its source names keys.
struct Hechura {
    const Descripcion& d;

    bool por_clave() const {
        return d.procedencia == Procedencia::archivo || d.procedencia == Procedencia::palabras;
    }

    // A key as the source names it: "C", "--C", or the field "C".
    std::string nombre(std::string_view clave) const {
        // The result of clave_de is dereferenced unchecked, so clave must be one of the names in
        // claves. A field is named by its option without the two dashes: "--C" becomes "C".
        const std::string_view opcion = clave_de(clave)->opcion;
        if (por_clave() || opcion.empty()) return std::string(clave);
        return std::string(d.procedencia == Procedencia::opciones ? opcion : opcion.substr(2));
    }

    int linea(std::string_view clave, std::optional<std::size_t> elemento) const {
        const Valor& v = d[clave];
        // A value given once has no lines of its own for the elements, so a fault in one of them
        // falls back to the line of the key.
        if (elemento && *elemento < v.lineas.size()) return v.lineas[*elemento];
        return v.linea;
    }

    // The fault of a key (or of one of its elements) for a reason in the system's words.
    Negativa fallo(const std::string& clave, std::optional<std::size_t> elemento, const std::string& razon) const {
        Negativa n{Defecto{clave, elemento, razon}, linea(clave, elemento), "", razon};
        // A file or the keywords get one sentence with cadena::quien in front of the reason; for
        // options and fields the name travels apart from the text.
        if (por_clave()) {
            n.texto = cadena::quien(n.defecto) + " " + razon;
        } else {
            n.nombre = nombre(clave);
        }
        return n;
    }

    // A refusal worded whole: `texto` for a file or the keywords, `texto_opcion` for the options
    // and the fields, put after the key's option or field.
    Negativa entera(const std::string& clave, const std::string& texto, const std::string& texto_opcion) const {
        // Nothing is put in front of texto, so it has to name the key itself. No element is
        // recorded: the line is that of the key.
        Negativa n{Defecto{clave, std::nullopt, por_clave() ? texto : texto_opcion}, d[clave].linea, "", ""};
        n.texto = n.defecto.texto;
        if (!por_clave()) n.nombre = nombre(clave);
        return n;
    }

    Negativa falta(const std::string& clave, const std::string& texto_opcion) const {
        return entera(clave, "falta la clave " + clave, texto_opcion);
    }

    // Two keys that exclude each other, the refusal at the second.
    Negativa a_la_vez(const std::string& primera, const std::string& segunda, const std::string& cola,
                      const std::string& clave_de_fallo) const {
        // The refusal is placed by clave_de_fallo, not by the order of the names: m and CT given
        // together read "m y CT no pueden darse a la vez: m es CT/C" and are refused at m, the
        // first one named.
        const std::string texto = nombre(primera) + " y " + nombre(segunda) + " no pueden darse a la vez" + cola;
        return entera(clave_de_fallo, texto, texto);
    }

    // A number of a key that takes one.
    std::variant<std::optional<double>, Negativa> numero(const std::string& clave) const {
        // There are three outcomes: the number, an empty optional when the key was not given, and
        // a Negativa when it holds something else. Callers test for the Negativa before they take
        // the optional.
        const auto& dato = d[clave].dato;
        if (const auto* x = std::get_if<double>(&dato)) return std::optional<double>(*x);
        if (const auto* i = std::get_if<long long>(&dato)) return std::optional<double>(static_cast<double>(*i));
        if (std::holds_alternative<std::monostate>(dato)) return std::optional<double>();
        return fallo(clave, std::nullopt, "debe ser un numero");
    }

    // The values of a key that takes one value per insulator or joint, `cuantos` of them, and
    // the value given once, if it was.
    std::optional<Negativa> lista(const std::string& clave, std::size_t cuantos, std::vector<double>& valores,
                                  std::optional<double>& unico) const {
        // The key must have been given, which the callers test with dado(): for a missing key
        // numero returns an empty optional, and the dereference below would have no value to read.
        const auto& dato = d[clave].dato;
        if (const auto* a = std::get_if<std::vector<double>>(&dato)) {
            if (a->size() != cuantos) {
                return fallo(clave, std::nullopt,
                             "debe tener " + std::to_string(cuantos) + " valores, no " + std::to_string(a->size()));
            }
            valores = *a;
            return std::nullopt;
        }
        // Only a list with a foreign element is refused here, at that element. A foreign value
        // without an index goes on to numero and gets the wording that also offers a list.
        if (const auto* ajeno = std::get_if<Ajeno>(&dato); ajeno && ajeno->elemento) {
            return fallo(clave, ajeno->elemento, "debe ser un numero");
        }
        const auto x = numero(clave);
        const auto* valor = std::get_if<std::optional<double>>(&x);
        if (!valor) return fallo(clave, std::nullopt, "debe ser un numero o una lista de numeros");
        // The single value is kept beside the filled array. In a case without n cuantos is 0, the
        // array stays empty and unico is the only place that holds the value.
        unico = **valor;
        valores.assign(cuantos, **valor);
        return std::nullopt;
    }

    // A text of a key that takes one.
    std::variant<std::optional<std::string>, Negativa> texto(const std::string& clave) const {
        const auto& dato = d[clave].dato;
        if (const auto* t = std::get_if<std::string>(&dato)) return std::optional<std::string>(*t);
        if (std::holds_alternative<std::monostate>(dato)) return std::optional<std::string>();
        if (clave == "unidad") return unidad_ajena("");
        return fallo(clave, std::nullopt, "debe ser un texto");
    }

    Negativa unidad_ajena(const std::string& dada) const {
        // The first wording shows the units in quotes, as a file must write them; the text that
        // was given appears only in the wording for options and fields.
        return entera("unidad", "unidad debe ser \"pF\", \"nF\", \"uF\", \"F\" o \"pu\"",
                      "debe ser pF, nF, uF, F o pu, no \"" + dada + "\"");
    }

    std::variant<Caso, Negativa> caso() const;
    std::optional<Negativa> red(Caso& caso) const;
};

// The couplings given as the case's network, n from aisladores or the largest joint.
std::optional<Negativa> Hechura::red(Caso& caso) const {
    for (const char* clave : {"C", "CT", "m", "CC"}) {
        if (d[clave].dado()) return a_la_vez("acoplamientos", clave, ": la red da todas las capacitancias", clave);
    }
    const auto& dato = d["acoplamientos"].dato;
    if (const auto* ajeno = std::get_if<Ajeno>(&dato); ajeno && ajeno->elemento) {
        return fallo("acoplamientos", ajeno->elemento, "debe ser una terna [i, j, valor] de numeros");
    }
    const auto* ternas = std::get_if<std::vector<Terna>>(&dato);
    // An empty list arrives as numbers, because valor_de has no first element to tell it from a
    // list of triples.
    if (const auto* vacia = std::get_if<std::vector<double>>(&dato); vacia && vacia->empty()) {
        return fallo("acoplamientos", std::nullopt, "no acopla ningun par de nudos");
    }
    if (!ternas) return fallo("acoplamientos", std::nullopt, "debe ser una lista de ternas [i, j, valor]");
    if (ternas->empty()) return fallo("acoplamientos", std::nullopt, "no acopla ningun par de nudos");
    std::vector<cadena::Acoplamiento> red;
    red.reserve(ternas->size());
    int mayor = 0;
    for (std::size_t e = 0; e < ternas->size(); ++e) {
        const Terna& t = (*ternas)[e];
        for (double nudo : {t[0], t[1]}) {
            // Written as a negated condition so that nan is refused too. 2.5 fails the floor test
            // and infinity the bound, which also keeps the casts to int in range. A negative whole
            // number such as -1 passes and goes on to cadena::comprobar_red.
            if (!(std::floor(nudo) == nudo && std::fabs(nudo) <= cadena::aisladores_max)) {
                return fallo("acoplamientos", e, "une nudos que deben ser numeros enteros de 0 a aisladores");
            }
        }
        // One coupling is added per triple, in the same order, so an index into red is also the
        // index of the triple and of its line in the source.
        red.push_back({static_cast<int>(t[0]), static_cast<int>(t[1]), t[2]});
        // Only the second joint of each triple counts: [0, 1, a], [1, 2, b] and [0, 2, c] give 2.
        mayor = std::max(mayor, red.back().j);
    }
    int n = mayor;
    // A given aisladores replaces the largest joint. caso() has already checked its range, so the
    // cast fits and the test below can only fail for an inferred n, as with the lone triple [0, 0,
    // a].
    if (const auto* entero = std::get_if<long long>(&d["aisladores"].dato)) n = static_cast<int>(*entero);
    if (n < 1) return fallo("acoplamientos", std::nullopt, "no llega a ningun aislador: el mayor nudo es 0");
    if (auto defecto = cadena::comprobar_red(n, red)) return fallo(defecto->clave, defecto->elemento, defecto->texto);
    // The title and the unit are already set in caso and go into con_red with it.
    caso = cadena::con_red(std::move(caso), n, red);
    return std::nullopt;
}

std::variant<Caso, Negativa> Hechura::caso() const {
    Caso caso;
    // A title given as an empty text still replaces this default.
    caso.titulo = d.procedencia == Procedencia::archivo ? titulo_de(d.archivo, ".toml") : "caso";
    {
        auto t = texto("titulo");
        if (auto* n = std::get_if<Negativa>(&t)) return *n;
        if (auto& titulo = std::get<std::optional<std::string>>(t)) caso.titulo = *titulo;
    }
    {
        auto t = texto("unidad");
        if (auto* n = std::get_if<Negativa>(&t)) return *n;
        if (auto& nombre_de_unidad = std::get<std::optional<std::string>>(t)) {
            const auto unidad = cadena::unidad_de(*nombre_de_unidad);
            if (!unidad) return unidad_ajena(*nombre_de_unidad);
            caso.unidad = *unidad;
        }
    }

    // 0 for a case without n, until a network gives it.
    std::size_t n = 0;
    const Valor& aisladores = d["aisladores"];
    if (aisladores.dado()) {
        // A float is refused even when it is whole. The range is tested before the cast to size_t,
        // where a negative number would become a huge one.
        const auto* entero = std::get_if<long long>(&aisladores.dato);
        if (!entero) return fallo("aisladores", std::nullopt, "debe ser un numero entero");
        if (*entero < 1 || *entero > cadena::aisladores_max) {
            return fallo("aisladores", std::nullopt,
                         "debe estar entre 1 y " + std::to_string(cadena::aisladores_max) + ", no " +
                             std::to_string(*entero));
        }
        n = static_cast<std::size_t>(*entero);
    } else if (d["acoplamientos"].dado()) {
        // The network gives n.
    } else if (!d.admite_sin_aisladores) {
        return falta("aisladores", "falta el numero de aisladores");
    } else {
        for (const char* clave : {"C", "CT", "CC", "G"}) {
            // A list would have no n to be measured against. The key m is not in the loop because
            // numero refuses a list for it anyway.
            if (std::holds_alternative<std::vector<double>>(d[clave].dato)) {
                return fallo(clave, std::nullopt, "debe ser un unico valor en un caso sin aisladores");
            }
        }
    }

    // The inner joints, none in the arrays of a case without n.
    const std::size_t interiores = n > 0 ? n - 1 : 0;
    const bool por_m = d["m"].dado();
    if (d["acoplamientos"].dado()) {
        if (auto r = red(caso)) return *r;
    } else if (!d["C"].dado()) {
        return falta("C", "falta la capacitancia de cada aislador");
    } else if (auto r = lista("C", n, caso.C, caso.unicos.C)) {
        // Reached only when lista has refused C. On success it returns nothing, so the condition
        // fails with caso.C and caso.unicos.C already filled, and the chain goes on to m and CT.
        return *r;
    } else if (por_m && d["CT"].dado()) {
        return a_la_vez("m", "CT", ": m es CT/C", "m");
    } else if (por_m) {
        // The ratio needs one C to multiply, so a list is refused even if its values are all
        // equal.
        if (!caso.unicos.C) return fallo("m", std::nullopt, "solo puede darse con un unico valor de C");
        auto m = numero("m");
        if (auto* r = std::get_if<Negativa>(&m)) return *r;
        caso.m = std::get<std::optional<double>>(m);
        // With C = 40 and m = 0.25 each inner joint gets a CT of 10.
        const double CT = *caso.m * *caso.unicos.C;
        // Catches only a product that overflows from two finite factors, such as 1e200 by 1e200.
        // If m or C is itself infinite or nan, the case goes on to cadena::comprobar.
        if (!std::isfinite(CT) && std::isfinite(*caso.m) && std::isfinite(*caso.unicos.C)) {
            return fallo("m", std::nullopt, "da un CT = m C que pasa del mayor numero: la cadena no tiene solucion finita");
        }
        caso.CT.assign(interiores, CT);
    } else if (d["CT"].dado()) {
        if (auto r = lista("CT", interiores, caso.CT, caso.unicos.CT)) return *r;
    } else if (n > 1 || !aisladores.dado()) {
        // A string of one insulator has no inner joint, so nothing to take CT.
        return entera("CT", "falta la clave CT (o m)", "falta " + nombre("CT") + " (o " + nombre("m") + ")");
    }
    if (caso.red) {
        // When the network gave the number, the local n is still 0 here, and G is measured against
        // it further down.
        n = caso.C.size();
    } else if (d["CC"].dado()) {
        if (auto r = lista("CC", interiores, caso.CC, caso.unicos.CC)) return *r;
    } else {
        // Unlike CT, CC may be left out, and then counts as 0 at each inner joint. caso.unicos.CC
        // stays empty, which tells this from a 0 that was given.
        caso.CC.assign(interiores, 0.0);
    }

    const bool en_linea = d["tension_linea_kv"].dado();
    if (en_linea && d["tension_kv"].dado()) return a_la_vez("tension_kv", "tension_linea_kv", "", "tension_linea_kv");
    {
        auto kv = numero(en_linea ? "tension_linea_kv" : "tension_kv");
        if (auto* r = std::get_if<Negativa>(&kv)) return *r;
        // A line voltage is held here as given until the checks are done, so that they and their
        // messages deal with the number the source wrote.
        caso.tension_kv = std::get<std::optional<double>>(kv);
    }
    if (d["G"].dado()) {
        // Leakage belongs to the insulators, not to the joints, so a list needs n values and not n
        // - 1.
        if (auto r = lista("G", n, caso.G, caso.unicos.G)) return *r;
    }
    {
        auto f = numero("frecuencia_hz");
        if (auto* r = std::get_if<Negativa>(&f)) return *r;
        if (auto& frecuencia = std::get<std::optional<double>>(f)) caso.frecuencia_hz = *frecuencia;
    }

    if (auto defecto = cadena::comprobar(caso)) {
        // The source gave m and never wrote CT, so the fault is moved to m. The element goes too,
        // as it indexes an array that was filled from m.
        if (defecto->clave == "CT" && por_m) {
            defecto->clave = "m";
            defecto->elemento.reset();
            defecto->texto = "da un CT = m C que " + defecto->texto;
        }
        if (defecto->clave == "tension_kv" && en_linea) defecto->clave = "tension_linea_kv";
        if (caso.red && defecto->elemento) {
            // A network's values are its couplings: C(k) is c(k-1, k), CT(k) c(0, k), CC(k) c(k, n).
            const int k = static_cast<int>(*defecto->elemento) + 1;
            std::optional<std::pair<int, int>> par;
            if (defecto->clave == "C") par = {k - 1, k};
            if (defecto->clave == "CT") par = {0, k};
            if (defecto->clave == "CC") par = {k, static_cast<int>(caso.C.size())};
            if (defecto->clave == "acoplamientos") {
                // The index is into the couplings the case holds, which may be fewer than the
                // source gave, so the pair is read from the case.
                const cadena::Acoplamiento& a = caso.acoplamientos[*defecto->elemento];
                par = {a.i, a.j};
            }
            // A fault in G has no pair and keeps its own key and element.
            if (par) {
                defecto->texto = "la capacitancia c(" + std::to_string(par->first) + ", " + std::to_string(par->second) +
                                 ") " + defecto->texto;
                defecto->clave = "acoplamientos";
                // The element counts in the case's arrays, not in the source's triples, and would
                // point at the wrong line. The refusal uses the line of the key, and the pair in
                // the text tells which coupling it is.
                defecto->elemento.reset();
            }
        }
        return fallo(defecto->clave, defecto->elemento, defecto->texto);
    }
    // The voltage is present whenever en_linea holds: the key was given, and numero would have
    // refused anything but a number.
    if (en_linea) caso.tension_kv = cadena::fase_tierra(*caso.tension_kv);
    // The conversion comes last, so that cadena::comprobar sees the values in the unit they were
    // given in.
    return cadena::en_faradios(std::move(caso));
}

}  // namespace

const Clave* clave_de(std::string_view nombre) {
    const std::size_t i = indice(nombre);
    // The pointer is into claves itself, and null means an unknown name.
    return i < claves.size() ? &claves[i] : nullptr;
}

// The slots of valores follow the order of claves. An unknown name gives the index claves.size(),
// which belongs to no key, so names from outside must pass clave_de first.
Valor& Descripcion::operator[](std::string_view clave) { return valores[indice(clave)]; }
const Valor& Descripcion::operator[](std::string_view clave) const { return valores[indice(clave)]; }

std::variant<cadena::Caso, Negativa> caso_de(const Descripcion& descripcion) {
    // The Hechura only borrows the description, for this one call; the case and the refusal hold
    // their own copies of its texts and values.
    return Hechura{descripcion}.caso();
}

}  // namespace formatos
