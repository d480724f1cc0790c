// The reading of a plovek data file through the record runtime's free-form value reader.
#include "adaptadores/datos-plovek.h"

namespace adaptadores {

Leido<cadena::Caso> leer_datos_plovek(std::string_view, const std::string& archivo) {
    return Rechazo{archivo, 0, "los archivos de datos de plovek aun no se leen"};
}

}  // namespace adaptadores
