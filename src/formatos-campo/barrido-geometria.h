// A geometry swept over some of its numeric keys: each key named by its path under the
// geometry's table, and the geometry of each combination of their values, read and checked as
// the file itself is.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "formatos-campo/geometria.h"

namespace formatos {

// Why a key of a sweep does not name a number of the geometry: the axis (from 0) and the reason.
struct ClaveNoBarrible {
    std::size_t eje = 0;
    std::string motivo;
};

// A geometry file's text with the keys to sweep. A key's path is under the geometry's table
// ([cadena] or [escena]): "aisladores", "conductor.distancia", "torre.altura_cruceta", an array
// of tables by its element from 1 ("anillo[2].radio", "cuerpo[3].radio"), or without one when
// it has exactly one ("anillo.altura"). Each table on the path must be in the file; the key
// itself may be left out (it then takes the value instead of its default), but must be one the
// reader knows and not a text, a list or a table.
class GeometriaBarrida {
public:
    // The text's table and the keys' paths in it; a key that names no number of the geometry is
    // refused, a text that is not a geometry's TOML is refused at its line.
    static std::variant<GeometriaBarrida, ClaveNoBarrible, Rechazo> de(std::string_view texto, const std::string& archivo,
                                                                       const std::vector<std::string>& claves,
                                                                       std::span<const double> primeros);

    // The geometry with each key at its value (one per key, in their order): read as a file whose
    // text gave those values, a value the reader refuses refused as in a file (a whole value is
    // written as an integer, so that aisladores takes it), at the key's line where the file
    // gives the key as a number of that kind. Not for two threads at once: the points share the
    // file's table.
    Leido<Geometria> con_valores(std::span<const double> valores) const;

    const std::vector<std::string>& claves() const { return claves_; }

private:
    struct Tramo {
        std::string nombre;
        int indice = -1;  // from 0; -1 when the path gives none
    };
    struct Estado;
    GeometriaBarrida() = default;

    std::shared_ptr<const Estado> estado_;
    std::vector<std::string> claves_;
};

}  // namespace formatos
