// A case computed: its solution and analysis, with the named values its study adds (the grading
// ring, the partial ring, failed insulators, a fit to measurements, the insulators for a limit)
// and the values of a sweep.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "cadena/analisis.h"
#include "cadena/caso.h"
#include "cadena/resolver.h"

namespace estudios {

// A capacitance in farads (or per unit), shown in the case's unit.
struct Capacitancia {
    double valor = 0.0;
};

struct Dato;

// The value of a datum: null, a number, an integer, a yes or no, a capacitance, an insulator
// with its voltage, a text (for the reader alone), a list of values or an object of named ones.
struct Valor {
    using Lista = std::vector<Valor>;
    using Objeto = std::vector<Dato>;
    std::variant<std::monostate, double, int, bool, Capacitancia, cadena::Aislador, std::string, Lista, Objeto> v;
};

// How the text for a reader shows a datum. A row of the summary is its label (padded), the value
// and `despues`; a member of an object shows as its label, its value and `despues`, the members
// joined by ", ". A number shows with 6 significant digits, a capacitance so with its unit, a list
// as "1, 3" ("ninguno" when empty), an insulator as the summary's most stressed one, null as "-".
enum class Presentacion {
    fila,        // a row of the summary, or a member of the row
    porcentaje,  // the same with the fraction in % with 2 decimals
    columna,     // a column of the table headed by the label: a list of one value per joint
                 // (n - 1, on the row of the insulator below each) or per insulator (n);
                 // JSON Lines leaves it out of a summary
    oculto,      // not in the text
};

// A named value. The key is that of the JSON object and the module's attribute; a datum without
// a key is for the text alone.
struct Dato {
    std::string clave;
    Valor valor;
    std::string rotulo;
    Presentacion presentacion = Presentacion::fila;
    std::string despues;
};

struct Resultado {
    cadena::Caso caso;  // as solved: with the ring's CC, the fit's m and CC, the length found
    cadena::Solucion solucion;
    cadena::Analisis analisis;
    // What the study adds, in the order every writer gives it.
    std::vector<Dato> datos;
    // What the study found that the user should know: a ring that does not help. Each a sentence.
    std::vector<std::string> avisos;
    // The swept parameters of the case and their values, in the order of the sweep.
    std::vector<std::pair<std::string, double>> barrido;
};

// The datum of that key among `datos`, or none.
const Dato* buscar(const std::vector<Dato>& datos, std::string_view clave);

}  // namespace estudios
