// The mesh's size at every point of a scene, from its bodies' shapes: each surface sized by its
// smallest radius of curvature and by its gap to the nearest other surface, sizes growing
// geometrically away from both, and along long bodies away from the others.
#pragma once

#include <cstddef>
#include <vector>

#include "campo/escena.h"

namespace campo::detalle {

// The distance (mm) from `p` to the surface of `forma`, from inside or outside.
double distancia_a_superficie(const Forma& forma, const Punto& p);

// The smallest radius of curvature of the surface of `forma` (mm), or infinity for a shape of
// flat faces.
double radio_de_curvatura(const Forma& forma);

// About `por_vuelta` times its half-perimeter's worth of points spread over the surface of
// `forma` (parametric grids of each face), for the least distance from it to another surface.
std::vector<Punto> muestras_de_superficie(const Forma& forma, int por_vuelta);

// The size field: with N the elements per turn (Opciones::malla times its refinement), every
// size below is a length over N, so that refining scales the whole mesh alike.
// - Each body's own size: 2 pi rho / N for its smallest radius of curvature rho, at most its
//   extent's pi ext / N (a box: that alone), growing away from its surface at `crecimiento` / N
//   per mm of distance: elements grow geometrically, by about that factor each.
// - A long body (extent above ten times rho) that has other bodies beside it grows also along
//   itself: its own size gains `a_lo_largo` / N per mm by which a point lies farther from those
//   others than the body's nearest point does.
// - Each pair of surfaces that do not touch: `hueco` / N times the sum of the distances to both,
//   which is that fraction of the gap between them where it is narrowest, and grows away from it.
// - The boundary (an earthed sphere): 2 pi R / N, which bounds every size.
// The least of those, and no less than a twentieth of the smallest body's own size (for two
// surfaces that touch at a point the fragment did not mark).
class CampoDeTamanos {
public:
    // `toca[i][j]` tells whether the surfaces of bodies i and j touch or cross, the boundary
    // being index `formas.size()`; `extension` is each body's largest side.
    CampoDeTamanos(const std::vector<Forma>& formas, const std::vector<double>& extension, const Punto& centro, double radio,
                   const std::vector<std::vector<bool>>& toca, double por_vuelta);

    // The size (mm) at `p`; safe to call from several threads at once.
    double operator()(const Punto& p) const;

    // The constants of the field, per element of a turn (see above).
    static constexpr double crecimiento = 8;
    static constexpr double hueco = 8;
    static constexpr double a_lo_largo = 2;
    // How many times its own size a long body's grows to at most: a turn of its surface keeps
    // some N / 3 elements, which its faces need to be meshed.
    static constexpr double tope_a_lo_largo = 3;

private:
    struct Superficie {
        Forma forma;
        double propio;  // the body's own size on its surface
        // Of a long body with neighbours: its neighbours' indices and its least distance to them.
        std::vector<std::size_t> vecinos;
        double separacion = 0;
    };
    std::vector<Superficie> superficies_;  // the bodies', then the boundary's
    std::vector<std::vector<bool>> pareja_;
    double por_vuelta_, maximo_, minimo_;
};

}  // namespace campo::detalle
