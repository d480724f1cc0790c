// The string engine as the web page calls it: one case from the page's fields or its case file,
// computed, with the results as the command's writers give them, or the refusal's message.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <emscripten/bind.h>

#include "cadena/caso.h"
#include "formatos/caso-opciones.h"
#include "formatos/numeros.h"
#include "formatos/caso-toml.h"
#include "formatos/escritores.h"
#include "estudios/estudio.h"
#include "estudios/fichas.h"

namespace {

using emscripten::val;

// The text of a field, or none when it is empty.
std::optional<std::string> campo(const val& entrada, const char* nombre) {
    const std::string texto = entrada[nombre].as<std::string>();
    if (texto.empty()) return std::nullopt;
    return texto;
}

// The fields are named as the options they stand for, without the dashes: "--m" is field m. A
// value quoted in the text keeps its dashes.
std::string sin_guiones(std::string texto) {
    for (std::size_t i = texto.find("--"); i != std::string::npos; i = texto.find("--", i + 1)) {
        const bool palabra = i == 0 || texto[i - 1] == ' ' || texto[i - 1] == '(';
        if (palabra && i + 2 < texto.size() && std::isalpha(static_cast<unsigned char>(texto[i + 2]))) {
            texto.erase(i, 2);
        }
    }
    return texto;
}

// A value as a refusal quotes it: at most 60 characters of it, a longer one cut with "...".
std::string citado(std::string_view texto) {
    constexpr std::size_t largo = 60;
    if (texto.size() <= largo) return std::string(texto);
    std::size_t corte = largo;
    while (corte > 0 && (static_cast<unsigned char>(texto[corte]) & 0xC0) == 0x80) --corte;
    return std::string(texto.substr(0, corte)) + "...";
}

val rechazo(const std::string& mensaje, const std::string& campo = "") {
    val r = val::object();
    r.set("error", mensaje);
    r.set("campo", campo);
    return r;
}

// The text of a field the page may leave out: none when it is absent or empty.
std::optional<std::string> opcional(const val& entrada, const char* nombre) {
    if (entrada[nombre].isUndefined()) return std::nullopt;
    return campo(entrada, nombre);
}

// A whole number from 1 that a text spells, or none.
std::optional<int> entero_de(std::string_view texto) {
    const auto x = formatos::numero_de(texto);
    if (!x || !(*x >= 1.0 && *x <= cadena::aisladores_max) || *x != std::floor(*x)) return std::nullopt;
    return static_cast<int>(*x);
}

// The page takes the studies whose values it can type in a field: whole numbers and tensions.
constexpr bool los_campos_bastan() {
    for (const estudios::Ficha& f : estudios::fichas) {
        if (f.pagina.empty()) continue;
        for (const estudios::Parametro& p : f.parametros) {
            const bool tecleado = p.toma == estudios::Toma::entero || p.toma == estudios::Toma::enteros ||
                                  p.toma == estudios::Toma::kv;
            if (!tecleado || p.campo.id.empty()) return false;
        }
    }
    return true;
}
static_assert(los_campos_bastan(), "every value of a study of the page has its field");

// The record of the page's study, or none.
const estudios::Ficha* ficha_de(std::string_view nombre) {
    for (const estudios::Ficha& f : estudios::fichas) {
        if (!f.pagina.empty() && f.pagina == nombre) return &f;
    }
    return nullptr;
}

// The value of a study's field, or the refusal naming the field.
std::variant<estudios::Dado, val> dado(const val& entrada, const estudios::Parametro& p) {
    const std::string campo(p.campo.id);
    const std::string texto = opcional(entrada, campo.c_str()).value_or("");
    switch (p.toma) {
    case estudios::Toma::entero: {
        const auto K = entero_de(texto);
        if (!K) {
            return rechazo(campo + ": espera " + std::string(p.que) + " " + std::string(p.valor) +
                               " (un numero entero desde 1), no \"" + citado(texto) + "\"",
                           campo);
        }
        return *K;
    }
    case estudios::Toma::enteros: {
        std::vector<int> lista;
        for (std::size_t desde = 0; desde < texto.size();) {
            const std::size_t fin = std::min(texto.find_first_of(", ", desde), texto.size());
            const auto k = entero_de(std::string_view(texto).substr(desde, fin - desde));
            if (fin > desde && !k) lista.clear(), desde = texto.size();
            if (fin > desde && k) lista.push_back(*k);
            desde = std::max(desde, fin + 1);
        }
        if (lista.empty()) {
            return rechazo(campo + ": espera " + std::string(p.campo.varios) +
                               " (numeros enteros desde 1, como 3, 5), no \"" + citado(texto) + "\"",
                           campo);
        }
        return lista;
    }
    default: {
        const auto kv = formatos::numero_de(texto);
        if (!kv || !std::isfinite(*kv) || *kv <= 0.0) {
            return rechazo(campo + ": espera una tension positiva en kV, no \"" + citado(texto) + "\"", campo);
        }
        return *kv;
    }
    }
}

// The study of the field `estudio` (the case as it stands when absent) with its values from the
// study's own fields, or the refusal naming its field.
std::variant<estudios::Estudio, val> estudio_de(const val& entrada) {
    const std::string nombre = opcional(entrada, "estudio").value_or(std::string(estudios::ficha_de<estudios::Sencillo>().pagina));
    const estudios::Ficha* f = ficha_de(nombre);
    if (!f) return rechazo("estudio: no hay un estudio \"" + citado(nombre) + "\"", "estudio");
    estudios::Estudio e = f->nuevo();
    for (const estudios::Parametro& p : f->parametros) {
        auto d = dado(entrada, p);
        if (auto* r = std::get_if<val>(&d)) return *r;
        p.poner(e, std::get<estudios::Dado>(std::move(d)));
    }
    return e;
}

// Why the study does not fit the case, named as the page's study, with the field at fault: the
// tension's, the study's own value's, or the study's.
val no_cabe(const estudios::Ficha& f, const cadena::Defecto& d) {
    const std::string estudio(f.pagina);
    if (d.culpa == cadena::Culpa::tension) return rechazo(estudio + ": " + d.texto + " (kv o kv-linea)", "kv");
    std::string campo = "estudio";
    if (d.culpa == cadena::Culpa::estudio && f.parametros.size() > 0) campo = f.parametros[0].campo.id;
    return rechazo(estudio + ": " + d.texto, campo);
}

// The field of an option of the case: the option without its dashes, but frecuencia.
std::string campo_de(const std::string& opcion) {
    const std::string campo = sin_guiones(opcion);
    return campo == "frecuencia-hz" ? "frecuencia" : campo;
}

// A refusal of the fields, the value it quotes cut as citado cuts it.
val de_uso(const orden::ErrorDeUso& e, const formatos::OpcionesDeCaso& opciones) {
    std::string texto = sin_guiones(e.texto);
    for (const auto* valor : {&opciones.aisladores, &opciones.C, &opciones.m, &opciones.CT, &opciones.CC,
                              &opciones.G, &opciones.frecuencia_hz, &opciones.unidad}) {
        if (!*valor) continue;
        const std::string entero = "\"" + **valor + "\"";
        if (const std::size_t i = texto.find(entero); i != std::string::npos) {
            texto.replace(i, entero.size(), "\"" + citado(**valor) + "\"");
            break;
        }
    }
    const std::string campo = campo_de(e.opcion);
    return rechazo(campo + ": " + texto, campo);
}

// The tension of the field kv (line to earth) or kv-linea (line to line, divided by the square
// root of 3), or the refusal naming the field; none when both are empty.
std::variant<std::optional<double>, val> tension_de(const val& entrada) {
    const auto fase = campo(entrada, "kv");
    const auto linea = opcional(entrada, "kv-linea");
    if (fase && linea) return rechazo("kv-linea: kv y kv-linea no pueden darse a la vez", "kv-linea");
    if (!fase && !linea) return std::optional<double>();
    const std::string nombre = fase ? "kv" : "kv-linea";
    const std::string& texto = fase ? *fase : *linea;
    const auto kv = formatos::numero_de(texto);
    if (!kv || !std::isfinite(*kv) || *kv <= 0.0) {
        return rechazo(nombre + ": espera una tension positiva en kV, no \"" + citado(texto) + "\"", nombre);
    }
    if (auto e = cadena::defecto_de_tension(*kv)) return rechazo(nombre + ": " + *e, nombre);
    return std::optional<double>(fase ? *kv : cadena::fase_tierra(*kv));
}

// The bytes of the case file: the page gives them as a Uint8Array (or, typed, as a text).
std::string bytes_de(const val& caso) {
    if (caso.isString()) return caso.as<std::string>();
    const std::vector<unsigned char> bytes = emscripten::convertJSArrayToNumberVector<unsigned char>(caso);
    return std::string(bytes.begin(), bytes.end());
}

// The entry holds the texts of the fields aisladores, C, m, CT, CC, G, frecuencia, unidad, kv
// and kv-linea, the case file `caso` (its bytes as a Uint8Array, or a text; the case when it is
// not empty), the file's name `archivo` (a name that does not end in ".toml" is refused: the
// command reads it as a plovek data file, whose reader the page lacks), and the study's fields when the page gives them (see
// estudio_de; the number of insulators is then not read for the study that finds it). The result has the
// case's `csv`, `json` (its JSON line), `svg` and `estudio` (the rows the command's text adds for
// the study, its warnings too), or `error` (the message) and `campo` (the field at fault, when
// one is).
val calcular(const val& entrada) {
    try {
        auto tension = tension_de(entrada);
        if (auto* r = std::get_if<val>(&tension)) return *r;
        const std::optional<double> kv = std::get<std::optional<double>>(tension);
        auto estudio = estudio_de(entrada);
        if (auto* r = std::get_if<val>(&estudio)) return *r;
        const estudios::Estudio& e = std::get<estudios::Estudio>(estudio);
        const estudios::Ficha& ficha = estudios::ficha_de(e);
        // A study that finds n takes the case without its number of insulators.
        const bool admite_sin_aisladores = ficha.busca_aisladores;
        cadena::Caso caso;
        const std::string bytes = entrada["caso"].isUndefined() ? std::string() : bytes_de(entrada["caso"]);
        if (!bytes.empty()) {
            const std::string archivo = entrada["archivo"].as<std::string>();
            if (!archivo.ends_with(".toml")) {
                return rechazo(archivo + ": la pagina lee archivos de caso .toml; un archivo de datos de plovek se "
                               "lee con plovek-estudio",
                               "caso");
            }
            auto leido = formatos::leer_caso_toml(bytes, archivo, admite_sin_aisladores);
            if (auto* r = std::get_if<formatos::Rechazo>(&leido)) return rechazo(mensaje(*r), "caso");
            caso = std::move(std::get<cadena::Caso>(leido));
        } else {
            formatos::OpcionesDeCaso opciones;
            if (!admite_sin_aisladores) opciones.aisladores = campo(entrada, "aisladores");
            opciones.C = campo(entrada, "C");
            opciones.m = campo(entrada, "m");
            opciones.CT = campo(entrada, "CT");
            opciones.CC = campo(entrada, "CC");
            opciones.G = opcional(entrada, "G");
            opciones.frecuencia_hz = opcional(entrada, "frecuencia");
            opciones.unidad = campo(entrada, "unidad");
            auto leido = formatos::caso_de_opciones(opciones, formatos::Procedencia::campos, admite_sin_aisladores);
            if (auto* e = std::get_if<orden::ErrorDeUso>(&leido)) return de_uso(*e, opciones);
            caso = std::move(std::get<cadena::Caso>(leido));
        }
        if (kv) caso.tension_kv = kv;
        if (auto d = estudios::comprobar(caso, e)) return no_cabe(ficha, *d);
        const estudios::Resultado resultados[] = {estudios::calcular(caso, e)};
        val r = val::object();
        r.set("estudio", formatos::texto_del_estudio(resultados[0]));
        r.set("csv", formatos::csv(resultados));
        r.set("json", formatos::json_lines(resultados));
        r.set("svg", formatos::svg(resultados));
        return r;
    } catch (const std::bad_alloc&) {
        return rechazo("no hay memoria suficiente en el navegador para este caso");
    } catch (const std::exception& e) {
        return rechazo(std::string("no se pudo calcular el caso: ") + e.what());
    }
}

}  // namespace

EMSCRIPTEN_BINDINGS(plovek) { emscripten::function("calcular", &calcular); }
