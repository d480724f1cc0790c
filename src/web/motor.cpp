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

#include "formatos/caso-opciones.h"
#include "formatos/numeros.h"
#include "formatos/caso-toml.h"
#include "formatos/escritores.h"
#include "estudios/estudio.h"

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

// The study of the fields `estudio` (ninguno when absent, anillo, anillo-parcial, fallado,
// aisladores-para), `K`, `fallados` (such as "3, 5") and `kv-max`, or the refusal naming its field.
std::variant<estudios::Estudio, val> estudio_de(const val& entrada) {
    const std::string nombre = opcional(entrada, "estudio").value_or("ninguno");
    if (nombre == "ninguno") return estudios::Sencillo{};
    if (nombre == "anillo") return estudios::Anillo{};
    if (nombre == "anillo-parcial") {
        const std::string texto = opcional(entrada, "K").value_or("");
        const auto K = entero_de(texto);
        if (!K) return rechazo("K: espera el numero de nudos K (un numero entero desde 1), no \"" + texto + "\"", "K");
        return estudios::AnilloParcial{*K};
    }
    if (nombre == "fallado") {
        const std::string texto = opcional(entrada, "fallados").value_or("");
        estudios::Fallados f;
        for (std::size_t desde = 0; desde < texto.size();) {
            const std::size_t fin = std::min(texto.find_first_of(", ", desde), texto.size());
            const auto k = entero_de(std::string_view(texto).substr(desde, fin - desde));
            if (fin > desde && !k) f.aisladores.clear(), desde = texto.size();
            if (fin > desde && k) f.aisladores.push_back(*k);
            desde = std::max(desde, fin + 1);
        }
        if (f.aisladores.empty()) {
            return rechazo("fallados: espera los aisladores en cortocircuito (numeros enteros desde 1, como 3, 5), no \"" +
                               texto + "\"",
                           "fallados");
        }
        return f;
    }
    if (nombre == "aisladores-para") {
        const std::string texto = opcional(entrada, "kv-max").value_or("");
        const auto kv = formatos::numero_de(texto);
        if (!kv || !std::isfinite(*kv) || *kv <= 0.0) {
            return rechazo("kv-max: espera una tension positiva en kV, no \"" + texto + "\"", "kv-max");
        }
        return estudios::AisladoresPara{*kv};
    }
    return rechazo("estudio: no hay un estudio \"" + nombre + "\"", "estudio");
}

// Why the study does not fit the case, named as the page's study and with the field at fault.
val no_cabe(const std::string& estudio, const cadena::Defecto& d) {
    if (d.clave == "tension_kv") return rechazo(estudio + ": " + d.texto + " (kv o kv-linea)", "kv");
    const std::string campo = d.clave == "K" ? "K" : d.clave == "fallados" ? "fallados" : d.clave == "kv" ? "kv-max" : "estudio";
    return rechazo(estudio + ": " + d.texto, campo);
}

val de_uso(const formatos::ErrorDeUso& e) {
    const std::string campo = sin_guiones(e.opcion);
    return rechazo(campo + ": " + sin_guiones(e.texto), campo);
}

// The entry holds the texts of the fields aisladores, C, m, CT, CC, unidad and kv, the case
// file's text `caso` (the case when it is not empty), the file's name `archivo`, and the study's
// fields when the page gives them (see estudio_de; the number of insulators is then not read for
// aisladores-para). The result has the case's `csv`, `json` (its JSON line), `svg` and
// `estudio` (the rows the command's text adds for the study, its warnings too), or `error`
// (the message) and `campo` (the field at fault, when one is).
val calcular(const val& entrada) {
    try {
        std::optional<double> kv;
        if (const auto texto = campo(entrada, "kv")) {
            kv = formatos::numero_de(*texto);
            if (!kv || !std::isfinite(*kv) || *kv <= 0.0) {
                return rechazo("kv: espera una tension positiva en kV, no \"" + *texto + "\"", "kv");
            }
            if (auto e = cadena::defecto_de_tension(*kv)) return rechazo("kv: " + *e, "kv");
        }
        auto estudio = estudio_de(entrada);
        if (auto* r = std::get_if<val>(&estudio)) return *r;
        const estudios::Estudio& e = std::get<estudios::Estudio>(estudio);
        // A study that finds n takes the case without its number of insulators.
        const bool sin_aisladores = std::holds_alternative<estudios::AisladoresPara>(e);
        cadena::Caso caso;
        if (const auto texto = campo(entrada, "caso")) {
            auto leido = formatos::leer_caso_toml(*texto, entrada["archivo"].as<std::string>(), sin_aisladores);
            if (auto* r = std::get_if<formatos::Rechazo>(&leido)) return rechazo(mensaje(*r), "caso");
            caso = std::move(std::get<cadena::Caso>(leido));
        } else {
            formatos::OpcionesDeCaso opciones;
            opciones.aisladores = sin_aisladores ? std::optional<std::string>("2") : campo(entrada, "aisladores");
            opciones.C = campo(entrada, "C");
            opciones.m = campo(entrada, "m");
            opciones.CT = campo(entrada, "CT");
            opciones.CC = campo(entrada, "CC");
            opciones.unidad = campo(entrada, "unidad");
            auto leido = formatos::caso_de_opciones(opciones, formatos::Procedencia::campos);
            if (auto* e = std::get_if<formatos::ErrorDeUso>(&leido)) return de_uso(*e);
            caso = std::move(std::get<cadena::Caso>(leido));
        }
        if (kv) caso.tension_kv = kv;
        if (auto d = estudios::comprobar(caso, e)) return no_cabe(opcional(entrada, "estudio").value_or("ninguno"), *d);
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
