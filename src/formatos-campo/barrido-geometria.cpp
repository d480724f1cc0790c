// The points of a sweep of a geometry: its TOML table with the swept keys set, read as a file.
#include "formatos-campo/barrido-geometria.h"

#include <cctype>
#include <cmath>
#include <cstdint>

#include <toml++/toml.h>

#include "formatos-campo/geometria-toml.h"

namespace formatos {

struct GeometriaBarrida::Estado {
    mutable toml::table raiz;
    std::string archivo;
    std::string de;  // "cadena" or "escena"
    std::vector<std::vector<Tramo>> rutas;
};

namespace {

// The steps of a path "a.b[2].c": each name with its element from 1, checked for its form.
struct Paso {
    std::string nombre;
    int indice = -1;
};

std::variant<std::vector<Paso>, std::string> pasos_de(std::string_view clave) {
    std::vector<Paso> pasos;
    std::size_t desde = 0;
    const std::string mal = "una clave es NOMBRE, TABLA.NOMBRE o TABLA[K].NOMBRE";
    while (desde <= clave.size()) {
        const std::size_t fin = std::min(clave.find('.', desde), clave.size());
        std::string_view tramo = clave.substr(desde, fin - desde);
        Paso p;
        if (const std::size_t abre = tramo.find('['); abre != std::string_view::npos) {
            if (!tramo.ends_with(']') || abre + 2 >= tramo.size()) return mal;
            int k = 0;
            for (char c : tramo.substr(abre + 1, tramo.size() - abre - 2)) {
                if (c < '0' || c > '9' || k > 100000) return mal;
                k = 10 * k + (c - '0');
            }
            if (k < 1) return "los elementos se cuentan desde 1";
            p.indice = k - 1;
            tramo = tramo.substr(0, abre);
        }
        if (tramo.empty()) return mal;
        for (char c : tramo)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return mal;
        p.nombre = std::string(tramo);
        pasos.push_back(std::move(p));
        desde = fin + 1;
    }
    return pasos;
}

// The table that holds the last step's key, in `raiz` under the geometry's table; a path that
// does not lead to one is refused saying why.
std::variant<toml::table*, std::string> tabla_de(toml::table& raiz, const std::string& de, const std::vector<Paso>& pasos) {
    toml::table* t = raiz[de].as_table();
    std::string ruta = de;
    for (std::size_t i = 0; i + 1 < pasos.size(); ++i) {
        const Paso& p = pasos[i];
        ruta += "." + p.nombre;
        toml::node* n = t->get(p.nombre);
        if (!n) return "la geometria no tiene [" + ruta + "]";
        if (auto* a = n->as_array(); a && a->is_array_of_tables()) {
            if (p.indice < 0 && a->size() != 1) {
                return "hay " + std::to_string(a->size()) + " [[" + ruta + "]]: nombre uno por su numero, " + p.nombre + "[K]";
            }
            const std::size_t k = p.indice < 0 ? 0 : static_cast<std::size_t>(p.indice);
            if (k >= a->size()) return "la geometria tiene " + std::to_string(a->size()) + " [[" + ruta + "]], no " + std::to_string(k + 1);
            t = (*a)[k].as_table();
        } else if (auto* h = n->as_table()) {
            if (p.indice >= 0) return ruta + " es una tabla, no una lista de tablas";
            t = h;
        } else {
            return ruta + " no es una tabla";
        }
    }
    if (pasos.back().indice >= 0) return ruta + "." + pasos.back().nombre + " no es un numero";
    return t;
}

void poner(toml::table& t, const std::string& clave, double valor) {
    const bool entero = valor == std::floor(valor) && std::abs(valor) < 1e15;
    toml::node* n = t.get(clave);
    // Subtle: a value set in place keeps its line, which a refusal names.
    if (n && entero && n->is_integer()) *n->as_integer() = static_cast<std::int64_t>(valor);
    else if (n && !entero && n->is_floating_point()) *n->as_floating_point() = valor;
    else if (entero) t.insert_or_assign(clave, static_cast<std::int64_t>(valor));
    else t.insert_or_assign(clave, valor);
}

}  // namespace

std::variant<GeometriaBarrida, ClaveNoBarrible, Rechazo> GeometriaBarrida::de(std::string_view texto, const std::string& archivo,
                                                                              const std::vector<std::string>& claves,
                                                                              std::span<const double> primeros) {
    auto raiz = tabla_de_geometria(texto, archivo);
    if (auto* r = std::get_if<Rechazo>(&raiz)) return *r;
    auto estado = std::make_shared<Estado>();
    estado->raiz = std::move(std::get<toml::table>(raiz));
    estado->archivo = archivo;
    estado->de = estado->raiz.contains("cadena") ? "cadena" : "escena";
    // The file itself first: a geometry that is refused is refused before any key.
    if (auto leida = leer_geometria(estado->raiz, archivo); std::holds_alternative<Rechazo>(leida)) return std::get<Rechazo>(leida);
    for (std::size_t e = 0; e < claves.size(); ++e) {
        auto pasos = pasos_de(claves[e]);
        if (auto* m = std::get_if<std::string>(&pasos)) return ClaveNoBarrible{e, *m};
        const auto& p = std::get<std::vector<Paso>>(pasos);
        toml::table prueba = estado->raiz;
        auto t = tabla_de(prueba, estado->de, p);
        if (auto* m = std::get_if<std::string>(&t)) return ClaveNoBarrible{e, *m};
        toml::table& tabla = *std::get<toml::table*>(t);
        // The key as the reader names it: its tables' names without their elements.
        std::string completa = estado->de;
        for (const Paso& paso : p) completa += "." + paso.nombre;
        if (const toml::node* n = tabla.get(p.back().nombre); n && !n->is_number()) {
            return ClaveNoBarrible{e, "no es un numero de la geometria"};
        }
        for (std::size_t j = 0; j < e; ++j) {
            if (claves[j] == claves[e]) return ClaveNoBarrible{e, "se barre mas de una vez"};
        }
        // A key the reader does not know, or one of another kind, is the sweep's fault, not a
        // point's.
        poner(tabla, p.back().nombre, primeros[e]);
        if (auto leida = leer_geometria(prueba, archivo); auto* r = std::get_if<Rechazo>(&leida)) {
            for (const std::string& fallo : {"clave desconocida: " + completa, completa + " debe ser"}) {
                const std::size_t en = r->texto.find(fallo);
                if (en == std::string::npos) continue;
                if (fallo.starts_with("clave")) return ClaveNoBarrible{e, "no es una clave de la geometria"};
                if (r->texto.find("debe ser un texto", en) != std::string::npos ||
                    r->texto.find("debe ser true o false", en) != std::string::npos ||
                    r->texto.find("debe ser una lista", en) != std::string::npos ||
                    r->texto.find("debe ser una tabla", en) != std::string::npos) {
                    return ClaveNoBarrible{e, "no es un numero de la geometria"};
                }
            }
        }
        std::vector<Tramo> ruta;
        for (const Paso& paso : p) ruta.push_back({paso.nombre, paso.indice});
        estado->rutas.push_back(std::move(ruta));
    }
    GeometriaBarrida g;
    g.estado_ = std::move(estado);
    g.claves_ = claves;
    return g;
}

Leido<Geometria> GeometriaBarrida::con_valores(std::span<const double> valores) const {
    // Subtle: the values are set in the file's own table, not in a copy, whose nodes would not
    // keep their lines; every point sets every swept key, so none keeps the last point's value.
    toml::table& raiz = estado_->raiz;
    for (std::size_t e = 0; e < estado_->rutas.size(); ++e) {
        std::vector<Paso> pasos;
        for (const Tramo& t : estado_->rutas[e]) pasos.push_back({t.nombre, t.indice});
        auto t = tabla_de(raiz, estado_->de, pasos);
        // Subtle: every path was resolved once on this same table, and setting numbers changes no
        // table on any path.
        poner(*std::get<toml::table*>(t), pasos.back().nombre, valores[e]);
    }
    return leer_geometria(raiz, estado_->archivo);
}

}  // namespace formatos
