// The JSON Lines of computed cases: one object per case, keys in a fixed order.
#include "formatos/json.h"

#include <charconv>
#include <string_view>
#include <variant>

#include "cadena/texto.h"
#include "formatos/escritores.h"

namespace formatos {
namespace {

using Objeto = ObjetoJson;

// Both the extremes that objeto_json writes and a study's datum that holds an insulator come
// through here, so the two have the same keys.
Objeto aislador(const cadena::Aislador& a) {
    return Objeto{{"aislador", a.aislador}, {"tension_pu", a.tension_pu}};
}

// Lists and objects call valor again on each element, so a value nested at any depth is converted
// by the same rules as one at the top. The case is carried along only for the unit of its
// capacitances.
Objeto valor(const estudios::Valor& v, const cadena::Caso& caso) {
    struct Visita {
        const cadena::Caso& caso;
        Objeto operator()(std::monostate) const { return nullptr; }
        Objeto operator()(double x) const { return x; }
        Objeto operator()(int k) const { return k; }
        Objeto operator()(bool b) const { return b; }
        // Capacitances are scaled here to the case's unit, the one that objeto_json names under
        // "unidad"; plain numbers pass through unscaled.
        Objeto operator()(const estudios::Capacitancia& c) const { return cadena::en_unidad(c.valor, caso.unidad); }
        Objeto operator()(const cadena::Aislador& a) const { return aislador(a); }
        Objeto operator()(const std::string& t) const { return t; }
        Objeto operator()(const estudios::Valor::Lista& l) const {
            // A default-constructed object is null, so starting from an explicit array is what
            // makes an empty list come out as [].
            Objeto a = Objeto::array();
            for (const estudios::Valor& e : l) a.push_back(valor(e, caso));
            return a;
        }
        Objeto operator()(const estudios::Valor::Objeto& miembros) const {
            Objeto o = Objeto::object();
            for (const estudios::Dato& d : miembros) {
                // Members without a key are left out. Assigning to a key already present would
                // replace its value and keep its first position.
                if (!d.clave.empty()) o[d.clave] = valor(d.valor, caso);
            }
            return o;
        }
    };
    return std::visit(Visita{caso}, v.v);
}

}  // namespace

// The object keeps its keys in the order of insertion, so the order of these assignments is the
// order of the output, and moving one changes the format.
ObjetoJson objeto_json(const Resultado& r, bool resumen) {
    const cadena::Caso& caso = r.caso;
    Objeto o;
    o["titulo"] = caso.titulo;
    o["aisladores"] = caso.aisladores();
    o["unidad"] = cadena::nombre(caso.unidad);
    if (!resumen) {
        o["tension_pu"] = r.solucion.tension;
        o["potencial_pu"] = r.solucion.potencial;
    }
    o["eficiencia"] = r.analisis.eficiencia;
    o["mas_solicitado"] = aislador(r.analisis.mas_solicitado);
    o["menos_solicitado"] = aislador(r.analisis.menos_solicitado);
    if (caso.tension_kv) {
        o["tension_fase_tierra_kv"] = *caso.tension_kv;
        if (!resumen) {
            Objeto kv = Objeto::array();
            // Per-unit voltages times the line-to-earth tension: 0.25 pu at 100 kV gives 25.
            for (double v : r.solucion.tension) kv.push_back(v * *caso.tension_kv);
            o["tension_kv"] = std::move(kv);
        }
    }
    // The presence of phases, not the frequency itself, decides whether the frequency is written;
    // a summary keeps it without the phases.
    if (!r.solucion.fase.empty()) {
        o["frecuencia_hz"] = caso.frecuencia_hz;
        if (!resumen) o["fase_grados"] = r.solucion.fase;
    }
    if (!r.barrido.empty()) {
        Objeto b = Objeto::object();
        // Within this loop valor is the swept number and hides the function of that name.
        for (const auto& [nombre, valor] : r.barrido) b[nombre] = valor;
        o["barrido"] = std::move(b);
    }
    for (const estudios::Dato& d : r.datos) {
        // A summary drops the columns but keeps the study's other data that have a key.
        if (!d.clave.empty() && !(resumen && d.forma == estudios::Forma::columna)) o[d.clave] = valor(d.valor, caso);
    }
    return o;
}

namespace {

// The plus sign matters only inside an exponent: con_cifras_minimas starts a number at a minus or
// a digit alone.
bool en_numero(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The text of an object with every real number in the shortest form that reads back to the same
// double (the serializer's own form does so, but is not always the shortest). Integers and the
// texts of strings are left as they stand.
std::string con_cifras_minimas(std::string_view texto) {
    std::string s;
    s.reserve(texto.size());
    bool en_texto = false;
    for (std::size_t i = 0; i < texto.size();) {
        const char c = texto[i];
        if (en_texto || c == '"') {
            // The backslash is copied here and the character after it below, so the quote of an
            // escaped \" is never taken for the end of the text.
            if (en_texto && c == '\\') s += texto[i++];
            else if (c == '"') en_texto = !en_texto;
            s += texto[i++];
            continue;
        }
        // Outside a text this passes over punctuation and the letters of true, false and null,
        // whose e would otherwise satisfy en_numero.
        if (c != '-' && (c < '0' || c > '9')) {
            s += texto[i++];
            continue;
        }
        std::size_t fin = i;
        while (fin < texto.size() && en_numero(texto[fin])) ++fin;
        const std::string_view numero = texto.substr(i, fin - i);
        double x = 0;
        const auto leido = std::from_chars(numero.data(), numero.data() + numero.size(), x);
        // Without a point or an exponent the number is an integer and keeps its digits: 12 is
        // copied, 12.5 is rewritten. One that does not parse as a double is copied too.
        if (numero.find_first_of(".eE") == std::string_view::npos || leido.ec != std::errc{}) {
            s += numero;
        } else {
            s += cadena::texto_corto(x);
        }
        i = fin;
    }
    return s;
}

}  // namespace

// Line ends within texts are escaped by the serializer, and a negative indent adds none, so the LF
// appended is the only one in the line.
std::string linea_json(const ObjetoJson& objeto) {
    // A title from a file name need not be valid UTF-8: what is not is replaced, not refused.
    return con_cifras_minimas(objeto.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) + '\n';
}

std::string json_lines(std::span<const Resultado> resultados, bool resumen) {
    std::string s;
    for (const Resultado& r : resultados) s += linea_json(objeto_json(r, resumen));
    return s;
}

}  // namespace formatos
