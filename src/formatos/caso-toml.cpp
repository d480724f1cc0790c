// The reading of a TOML case file into a case of the string engine.
#include "formatos/caso-toml.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

#include <toml++/toml.h>

namespace formatos {
namespace {

using cadena::Caso;

constexpr std::array<std::string_view, 11> claves{
    "titulo", "unidad", "aisladores", "C", "CT", "m", "CC", "tension_kv", "tension_linea_kv",
    "G", "frecuencia_hz"};

int linea_de(const toml::node& nodo) { return static_cast<int>(nodo.source().begin.line); }

std::optional<double> numero(const toml::node& n) {
    if (const auto* f = n.as_floating_point()) return f->get();
    if (const auto* i = n.as_integer()) return static_cast<double>(i->get());
    return std::nullopt;
}

// One file being read: what it names at fault is refused with the file and the line.
struct Lectura {
    const toml::table& tabla;
    const std::string& archivo;

    Rechazo en(const toml::node& n, std::string texto) const {
        return Rechazo{archivo, linea_de(n), std::move(texto)};
    }
    Rechazo sin_linea(std::string texto) const { return Rechazo{archivo, 0, std::move(texto)}; }

    // A number, or an array of `cuantos` numbers (a number gives all of them).
    std::optional<Rechazo> lista(std::string_view clave, std::size_t cuantos,
                                 std::vector<double>& valores) const {
        const toml::node& n = *tabla.get(clave);
        const std::string nombre(clave);
        if (const auto* a = n.as_array()) {
            if (a->size() != cuantos) {
                return en(n, nombre + " debe tener " + std::to_string(cuantos) + " valores, no " +
                                 std::to_string(a->size()));
            }
            valores.resize(cuantos);
            for (std::size_t i = 0; i < cuantos; ++i) {
                const auto v = numero((*a)[i]);
                if (!v) return en((*a)[i], nombre + "(" + std::to_string(i + 1) + ") debe ser un numero");
                valores[i] = *v;
            }
            return std::nullopt;
        }
        const auto v = numero(n);
        if (!v) return en(n, nombre + " debe ser un numero o una lista de numeros");
        valores.assign(cuantos, *v);
        return std::nullopt;
    }

    std::optional<Rechazo> escalar(std::string_view clave, std::optional<double>& valor) const {
        const toml::node* n = tabla.get(clave);
        if (!n) return std::nullopt;
        valor = numero(*n);
        if (!valor) return en(*n, std::string(clave) + " debe ser un numero");
        return std::nullopt;
    }

    // The refusal of a fault that the check of the case found, at the line of its key or of
    // its element.
    Rechazo de_defecto(const cadena::Defecto& d, bool por_m, bool en_linea) const {
        std::string clave = d.clave;
        if (clave == "CT" && por_m) clave = "m";
        if (clave == "tension_kv" && en_linea) clave = "tension_linea_kv";
        const toml::node* n = tabla.get(clave);
        if (!n) return sin_linea(cadena::quien(d) + " " + d.texto);
        const toml::array* a = n->as_array();
        if (a && d.elemento && *d.elemento < a->size()) {
            return en((*a)[*d.elemento], cadena::quien(d) + " " + d.texto);
        }
        return en(*n, clave + " " + d.texto);
    }
};

}  // namespace

std::string titulo_de(const std::string& archivo, std::string_view final) {
    std::string nombre = std::filesystem::path(archivo).filename().string();
    if (nombre.size() > final.size() && nombre.ends_with(final)) nombre.resize(nombre.size() - final.size());
    return nombre;
}

Leido<Caso> leer_caso_toml(std::string_view texto, const std::string& archivo, bool sin_aisladores) {
    toml::table tabla;
    try {
        tabla = toml::parse(texto, archivo);
    } catch (const toml::parse_error& e) {
        return Rechazo{archivo, static_cast<int>(e.source().begin.line),
                       "no es un caso TOML valido: " + std::string(e.description())};
    }
    const Lectura l{tabla, archivo};
    for (const auto& [clave, nodo] : tabla) {
        if (std::find(claves.begin(), claves.end(), clave.str()) == claves.end()) {
            return Rechazo{archivo, static_cast<int>(clave.source().begin.line),
                           "clave desconocida: " + std::string(clave.str())};
        }
    }

    Caso caso;
    caso.titulo = titulo_de(archivo, ".toml");
    if (const toml::node* n = tabla.get("titulo")) {
        const auto* t = n->as_string();
        if (!t) return l.en(*n, "titulo debe ser un texto");
        caso.titulo = t->get();
    }
    if (const toml::node* n = tabla.get("unidad")) {
        const auto* t = n->as_string();
        const auto unidad = t ? cadena::unidad_de(t->get()) : std::nullopt;
        if (!unidad) return l.en(*n, "unidad debe ser \"pF\", \"nF\", \"uF\", \"F\" o \"pu\"");
        caso.unidad = *unidad;
    }

    const toml::node* aisladores = tabla.get("aisladores");
    std::size_t n = 2;
    if (aisladores) {
        const auto* entero = aisladores->as_integer();
        if (!entero) return l.en(*aisladores, "aisladores debe ser un numero entero");
        if (entero->get() < 1 || entero->get() > cadena::aisladores_max) {
            return l.en(*aisladores, "aisladores debe estar entre 1 y " +
                                         std::to_string(cadena::aisladores_max) + ", no " +
                                         std::to_string(entero->get()));
        }
        n = static_cast<std::size_t>(entero->get());
    } else if (!sin_aisladores) {
        return l.sin_linea("falta la clave aisladores");
    } else {
        for (const char* clave : {"C", "CT", "CC", "G"}) {
            const toml::node* v = tabla.get(clave);
            if (v && v->is_array()) {
                return l.en(*v, std::string(clave) + " debe ser un unico valor en un caso sin aisladores");
            }
        }
    }

    if (!tabla.get("C")) return l.sin_linea("falta la clave C");
    if (auto r = l.lista("C", n, caso.C)) return *r;
    const toml::node* m = tabla.get("m");
    const toml::node* CT = tabla.get("CT");
    if (m && CT) return l.en(*m, "m y CT no pueden darse a la vez: m es CT/C");
    if (m) {
        if (tabla.get("C")->is_array()) return l.en(*m, "m solo puede darse con un unico valor de C");
        if (auto r = l.escalar("m", caso.m)) return *r;
        caso.CT.assign(n - 1, *caso.m * caso.C[0]);
    } else if (CT) {
        if (auto r = l.lista("CT", n - 1, caso.CT)) return *r;
    } else {
        return l.sin_linea("falta la clave CT (o m)");
    }
    if (tabla.get("CC")) {
        if (auto r = l.lista("CC", n - 1, caso.CC)) return *r;
    } else {
        caso.CC.assign(n - 1, 0.0);
    }

    const toml::node* fase_tierra = tabla.get("tension_kv");
    const toml::node* linea = tabla.get("tension_linea_kv");
    if (fase_tierra && linea) {
        return l.en(*linea, "tension_kv y tension_linea_kv no pueden darse a la vez");
    }
    if (auto r = l.escalar(linea ? "tension_linea_kv" : "tension_kv", caso.tension_kv)) return *r;
    if (tabla.get("G")) {
        if (auto r = l.lista("G", n, caso.G)) return *r;
    }
    std::optional<double> frecuencia;
    if (auto r = l.escalar("frecuencia_hz", frecuencia)) return *r;
    if (frecuencia) caso.frecuencia_hz = *frecuencia;

    if (const auto d = cadena::comprobar(caso)) return l.de_defecto(*d, m != nullptr, linea != nullptr);
    if (linea) *caso.tension_kv /= std::sqrt(3.0);
    return cadena::en_faradios(std::move(caso));
}

}  // namespace formatos
