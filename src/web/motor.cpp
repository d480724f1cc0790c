// The string engine as the web page calls it: one case from the page's fields or its case file,
// computed, with the results as the command's writers give them, or the refusal's message.
#include <cctype>
#include <cmath>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <variant>

#include <emscripten/bind.h>

#include "formatos/caso-opciones.h"
#include "formatos/numeros.h"
#include "formatos/caso-toml.h"
#include "formatos/escritores.h"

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

val de_uso(const formatos::ErrorDeUso& e) {
    const std::string campo = sin_guiones(e.opcion);
    return rechazo(campo + ": " + sin_guiones(e.texto), campo);
}

// The entry holds the texts of the fields aisladores, C, m, CT, CC, unidad and kv, the case
// file's text `caso` (the case when it is not empty) and the file's name `archivo`. The
// result has the case's `csv`, `json` (its JSON line) and `svg`, or `error` (the message) and
// `campo` (the field at fault, when one is).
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
        cadena::Caso caso;
        if (const auto texto = campo(entrada, "caso")) {
            auto leido = formatos::leer_caso_toml(*texto, entrada["archivo"].as<std::string>());
            if (auto* r = std::get_if<formatos::Rechazo>(&leido)) return rechazo(mensaje(*r), "caso");
            caso = std::move(std::get<cadena::Caso>(leido));
        } else {
            formatos::OpcionesDeCaso opciones;
            opciones.aisladores = campo(entrada, "aisladores");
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
        const estudios::Resultado resultados[] = {estudios::calcular(std::move(caso), false)};
        val r = val::object();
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
