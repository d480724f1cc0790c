// A file that cannot be used, or a source of cases that is refused: the file, the line at fault
// and the reason.
#pragma once

#include <string>
#include <variant>

namespace archivos {

struct Rechazo {
    std::string archivo;
    int linea = 0;  // counted from 1; 0 when no line is at fault
    std::string texto;
};

// "ARCHIVO:LINEA: texto", or "ARCHIVO: texto" when no line is at fault.
std::string mensaje(const Rechazo& rechazo);

// What a reading gives: the value read, or why there is none.
template <typename T>
using Leido = std::variant<T, Rechazo>;

}  // namespace archivos
