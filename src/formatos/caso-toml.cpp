// The reading of a TOML case file into a case of the string engine, and the writing of one.
#include "formatos/caso-toml.h"

#include <filesystem>

#include <nlohmann/json.hpp>
#include <toml++/toml.h>

#include "cadena/red.h"
#include "formatos/descripcion.h"
#include "formatos/numeros.h"

namespace formatos {
namespace {

// Converts between the text of a TOML case file and a cadena::Caso. Reading goes from the parser
// to a Descripcion, where each top-level key must be a known one and each node becomes a Valor
// that remembers its lines; caso_de then makes the case, and its Negativa comes back as a Rechazo
// with the file and the line. A syntax error ends the reading before that, its English reason
// reworded by razon_toml. Writing is a separate path that builds the text key by key from the
// case. Nothing is kept between calls.
int linea_de(const toml::node& nodo) { return static_cast<int>(nodo.source().begin.line); }
int linea_de(const toml::key& clave) { return static_cast<int>(clave.source().begin.line); }

// Integers are widened, so 30 and 30.0 give the same value; a text, a boolean, a date or a nested
// array gives nothing. TOML counts inf and nan as floats, so they pass through here.
std::optional<double> numero(const toml::node& n) {
    if (const auto* f = n.as_floating_point()) return f->get();
    if (const auto* i = n.as_integer()) return static_cast<double>(i->get());
    return std::nullopt;
}

// A TOML value as the description holds it, with its line and those of an array's elements.
Valor valor_de(const toml::node& n) {
    Valor v;
    v.linea = linea_de(n);
    // The first element alone decides between triples and plain numbers. An empty array goes to
    // the plain branch and becomes an empty vector<double>, which Hechura::red has to recognise as
    // a network without couplings.
    if (const auto* a = n.as_array(); a && !a->empty() && (*a)[0].is_array()) {
        std::vector<Terna> ternas;
        ternas.reserve(a->size());
        for (std::size_t i = 0; i < a->size(); ++i) {
            // The line is stored before the element is examined, so that when element i is refused
            // lineas already holds its entry and the refusal can point at it.
            v.lineas.push_back(linea_de((*a)[i]));
            const auto* t = (*a)[i].as_array();
            Terna terna{};
            // Setting t to null, for an element that is no array or holds something other than a
            // number, both ends the loop and marks the failure. The bound of 3 protects terna: [1,
            // 2, 5, 7] fills it with its first three numbers and is then refused by the size test.
            for (std::size_t k = 0; t && k < t->size() && k < 3; ++k) {
                const auto x = numero((*t)[k]);
                if (!x) t = nullptr;
                else terna[k] = *x;
            }
            if (!t || t->size() != 3) {
                // The index counts from 0: if the third triple is [2, "a", 1], the value becomes
                // Ajeno{2} and the triples read so far are dropped.
                v.dato = Ajeno{i};
                return v;
            }
            ternas.push_back(terna);
        }
        v.dato = std::move(ternas);
    } else if (const auto* a = n.as_array()) {
        std::vector<double> valores;
        valores.reserve(a->size());
        for (std::size_t i = 0; i < a->size(); ++i) {
            v.lineas.push_back(linea_de((*a)[i]));
            const auto x = numero((*a)[i]);
            if (!x) {
                // A mixed list such as [1, [2, 3]] ends here with Ajeno{1}, because its first
                // element made it a plain list.
                v.dato = Ajeno{i};
                return v;
            }
            valores.push_back(*x);
        }
        v.dato = std::move(valores);
    } else if (const auto* i = n.as_integer()) {
        // Integers stay apart from floats because Hechura::caso takes aisladores only as a long
        // long: 10 is accepted and 10.0 is refused.
        v.dato = static_cast<long long>(i->get());
    } else if (const auto* f = n.as_floating_point()) {
        v.dato = f->get();
    } else if (const auto* t = n.as_string()) {
        v.dato = t->get();
    } else {
        // Without an element index the refusal falls on the key itself.
        v.dato = Ajeno{};
    }
    return v;
}

// A text as a TOML basic string: a JSON string is one. Bytes that are not UTF-8 are replaced.
std::string entre_comillas(const std::string& texto) {
    // The -1 keeps the text on one line and the false leaves accented letters as UTF-8. The
    // library's default handler would throw on malformed bytes instead of replacing them.
    return nlohmann::json(texto).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string lista(std::span<const double> valores) {
    std::string s = "[";
    // The size exceeds 1 once a value follows the bracket, so no comma leads or trails. An empty
    // span gives "[]", which is what CT and CC need for a string of one insulator.
    for (const double v : valores) s += (s.size() > 1 ? ", " : "") + corto(v);
    return s + "]";
}

}  // namespace

std::string toml_de_caso(const cadena::Caso& caso, std::span<const cadena::Acoplamiento> red) {
    std::string s = "titulo = " + entre_comillas(caso.titulo) + "\n";
    s += "unidad = \"" + std::string(cadena::nombre(caso.unidad)) + "\"\n";
    s += "aisladores = " + std::to_string(caso.aisladores()) + "\n";
    // A case read from tension_linea_kv already holds the converted voltage, so it is written
    // under tension_kv and is not converted again on reading.
    if (caso.tension_kv) s += "tension_kv = " + corto(*caso.tension_kv) + "\n";
    // The two forms exclude each other in the reader, which refuses C, CT or CC beside
    // acoplamientos.
    if (caso.red) {
        // The local vector owns the couplings that red_de returns; the span taken from it must not
        // outlive it, and a span over the temporary itself would dangle.
        const std::vector<cadena::Acoplamiento> propia = red.empty() ? cadena::red_de(caso) : std::vector<cadena::Acoplamiento>{};
        const auto pares = red.empty() ? std::span<const cadena::Acoplamiento>(propia) : red;
        s += "acoplamientos = [\n";
        for (const cadena::Acoplamiento& a : pares) {
            // TOML allows a comma after the last element, so the last row needs no special case.
            s += "  [" + std::to_string(a.i) + ", " + std::to_string(a.j) + ", " + corto(a.valor) + "],\n";
        }
        s += "]\n";
    } else {
        s += "C = " + lista(caso.C) + "\n";
        s += "CT = " + lista(caso.CT) + "\n";
        s += "CC = " + lista(caso.CC) + "\n";
    }
    if (!caso.G.empty()) {
        s += "G = " + lista(caso.G) + "\n";
        s += "frecuencia_hz = " + corto(caso.frecuencia_hz) + "\n";
    }
    return s;
}

// Tries the wordings by the start of the message and falls back to quoting it. "Error while
// parsing array: encountered end-of-file" loses its prefix, has the scope "array" translated, and
// becomes "el archivo termina dentro de una lista".
std::string razon_toml(std::string_view descripcion) {
    struct Frase {
        std::string_view ingles, espanol;
    };
    static constexpr Frase utf8[] = {
        {"Encountered invalid utf-8 sequence", "hay una secuencia utf-8 no valida"},
        {"Encountered overlong utf-8 sequence", "hay una secuencia utf-8 demasiado larga"},
        {"Encountered EOF during incomplete utf-8 code point sequence", "el archivo termina a mitad de un caracter utf-8"},
    };
    for (const Frase& f : utf8) {
        if (descripcion.starts_with(f.ingles)) return std::string(f.espanol);
    }
    // Where the file ended too soon: the value the parser was in.
    static constexpr Frase ambitos[] = {
        {"array", "una lista"},          {"inline table", "una tabla en linea"},
        {"literal string", "un texto"},  {"string", "un texto"},
        {"table header", "la cabecera de una tabla"},
    };
    std::string_view razon = descripcion;
    std::string_view ambito_es;
    constexpr std::string_view prefijo = "Error while parsing ";
    if (razon.starts_with(prefijo)) {
        razon.remove_prefix(prefijo.size());
        const std::size_t dos_puntos = razon.find(": ");
        if (dos_puntos != std::string_view::npos) {
            const std::string_view ambito = razon.substr(0, dos_puntos);
            // The scope must match whole, so "string" does not catch "literal string". An unknown
            // scope leaves ambito_es empty, yet its prefix is still removed.
            for (const Frase& f : ambitos) {
                if (ambito == f.ingles) ambito_es = f.espanol;
            }
            razon.remove_prefix(dos_puntos + 2);
        }
    }
    static constexpr Frase esperados[] = {
        {"'='", "'='"},
        {"']'", "']'"},
        {"value", "un valor"},
        {"value or closing ']'", "un valor o ']'"},
        {"comma or closing ']'", "una coma o ']'"},
        {"comma or closing '}'", "una coma o '}'"},
        {"key or closing '}'", "una clave o '}'"},
        {"a comment or whitespace", "un comentario o el final de la linea"},
        {"keys, tables, whitespace or comments", "una clave, una tabla o un comentario"},
        {"bare key starting character or string delimiter", "una clave"},
        {"value-terminator", "el final del valor"},
        {"decimal digit", "una cifra"},
        {"digit", "una cifra"},
        {"decimal digit or '.'", "una cifra o '.'"},
        {"decimal digit or exponent", "una cifra o un exponente"},
        {"exponent digit or sign", "una cifra o el signo del exponente"},
        {"exponent digit", "una cifra del exponente"},
        {"fractional digits", "las cifras decimales"},
        {"space or tab", "un espacio"},
    };
    static constexpr Frase razones[] = {
        {"could not determine value type", "no es un valor: un numero, un texto entre comillas o una lista"},
        {"leading zeroes are prohibited", "un numero no puede empezar por cero"},
        {"missing exponent", "falta el exponente"},
        {"unexpected control character", "hay un caracter de control"},
        {"unescaped control character", "hay un caracter de control sin escapar"},
        {"unknown escape sequence", "hay una secuencia de escape desconocida"},
        {"underscores", "un guion bajo debe ir entre cifras"},
        {"values may not begin with underscores", "un guion bajo debe ir entre cifras"},
    };
    std::string es;
    constexpr std::string_view esperado = "expected ", visto = ", saw ";
    const std::size_t coma = razon.find(visto);
    if (razon.starts_with(esperado) && coma != std::string_view::npos) {
        // The first nine characters are "expected " and hold no comma, so coma is at least 9 and
        // the length cannot wrap below zero. From "expected value or closing ']', saw comma" this
        // takes "value or closing ']'" and the text becomes "se esperaba un valor o ']', no una
        // coma".
        const std::string_view que = razon.substr(esperado.size(), coma - esperado.size());
        std::string_view saw = razon.substr(coma + visto.size());
        for (const Frase& f : esperados) {
            if (que == f.ingles) {
                const std::string dado = saw == "comma" ? "una coma" : saw == "EOF" ? "el final del archivo" : std::string(saw);
                es = "se esperaba " + std::string(f.espanol) + ", no " + dado;
            }
        }
    }
    if (razon.starts_with("encountered end-of-file")) {
        es = ambito_es.empty() ? "el archivo termina antes de tiempo" : "el archivo termina dentro de " + std::string(ambito_es);
    }
    if (const std::size_t nombre = razon.find('\''); razon.starts_with("cannot redefine existing") && nombre != std::string_view::npos) {
        // The parser's quotes around the key are kept, since the text is cut at the first of them.
        es = "la clave " + std::string(razon.substr(nombre)) + " se da mas de una vez";
    }
    for (const Frase& f : razones) {
        // The first match wins, and a wording found above is not replaced.
        if (es.empty() && razon.starts_with(f.ingles)) es = f.espanol;
    }
    if (es.empty()) es = "el texto no se entiende (" + std::string(razon) + ")";
    return es;
}

std::string titulo_de(const std::string& archivo, std::string_view final) {
    std::string nombre = std::filesystem::path(archivo).filename().string();
    // The strict comparison keeps a file named just ".toml" from getting an empty title. The match
    // is case-sensitive: "a.toml" gives "a", while "a.TOML" stays whole.
    if (nombre.size() > final.size() && nombre.ends_with(final)) nombre.resize(nombre.size() - final.size());
    return nombre;
}

Leido<cadena::Caso> leer_caso_toml(std::string_view texto, const std::string& archivo, bool admite_sin_aisladores) {
    toml::table tabla;
    try {
        tabla = toml::parse(texto, archivo);
    } catch (const toml::parse_error& e) {
        return Rechazo{archivo, static_cast<int>(e.source().begin.line),
                       "no es un caso TOML valido: " + razon_toml(e.description())};
    }
    Descripcion d;
    d.procedencia = Procedencia::archivo;
    d.archivo = archivo;
    d.admite_sin_aisladores = admite_sin_aisladores;
    // The table iterates in key order, not in file order, so of several unknown keys the one
    // refused is the first by name.
    for (const auto& [clave, nodo] : tabla) {
        // This test must come before d[clave.str()], which has no slot for an unknown name.
        if (!clave_de(clave.str())) {
            return Rechazo{archivo, linea_de(clave), "clave desconocida: " + std::string(clave.str())};
        }
        d[clave.str()] = valor_de(nodo);
    }
    auto caso = caso_de(d);
    // With Procedencia::archivo the Negativa's texto is already a whole sentence naming the key,
    // so nombre is not needed here.
    if (auto* n = std::get_if<Negativa>(&caso)) return Rechazo{archivo, n->linea, n->texto};
    return std::get<cadena::Caso>(std::move(caso));
}

}  // namespace formatos
