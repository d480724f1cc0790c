// The formats of the records that the run driver writes to the results destination, from which
// the reader of a results file takes their layout.
#pragma once

#include "recordio/format-compile.h"

namespace listing {

// The explanatory header: ten records, CA and N in the fourth.
inline constexpr auto& header_fmt = recordio::format<
    "(' CALCULO DE LA REPARTICION DEL POTENCIAL EN',' UNA PLOVEK DE AISALADORES'/"
    "'    CA - CAPACITANCIA DE UN AISLADOR (SOLO)'/"
    "'               N - NUMERO DE AISLADORES'/"
    "' ',2F10.5/"
    "' ENTRE POTENCIAL CERO Y POTENCIAL 100% HAY N - 1',' PUNTOS EN TENSION'/"
    "' CUYO POTENCIAL SE QUIERE DETERMINAR,',' CADA PUNTO, INTERMEDIO TIENE'/"
    "' CAPACITANCIAS CA HACIA LOS PUNTOS ANTERIOR Y SIGUIENTE,',' CADA PUNTO'/"
    "' ADEMAS TIENE CAPACITANCIAS A TIERRA Y',' AL CONDUCTOR'/"
    "'    CT - CAPACITANCIAS A TIERRA'/"
    "'              CC - AL CONDUCTOR')">;
// The echo record of a node: CT(I) and CC(I).
inline constexpr auto& echo_fmt = recordio::format<"(' ', 2F10.5)">;
// The heading of the results listing, with NN + 1.
inline constexpr auto& heading_fmt = recordio::format<
    "(' A CONTINUACION PARA CADA NODO DESDE EL 1 AL ',I2,' SE INDICA LA POSICION'/"
    "' Y LA TENSION EN PU DEL NODO,',' LOS DOS NODOS SUCESIVOS Y LA TENSION'/"
    "' ENTRE ELLOS')">;
// One row of the listing: node, potential, the two nodes of the insulator, its voltage.
inline constexpr auto& row_fmt = recordio::format<"(' ', I10, F10.6, 5X, 2I5, F10.6)">;

}  // namespace listing
