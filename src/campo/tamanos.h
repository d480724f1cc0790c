// The mesh's size at every point of a scene, from its bodies' shapes: each surface sized by its
// radius of curvature (a rounded rim by its own) and by its gap to the nearest other surface,
// sizes growing geometrically away from both, and along long bodies away from the others.
#pragma once

#include <cstddef>
#include <vector>

#include "campo/escena.h"

namespace campo::detalle {

// The distance (mm) from `p` to the surface of `forma`, from inside or outside (a cylinder's
// rims taken as sharp).
double distancia_a_superficie(const Forma& forma, const Punto& p);

// Points spread over the surface of `forma`, about `por_vuelta` round each of its turns.
std::vector<Punto> muestras_de_superficie(const Forma& forma, int por_vuelta);

// The size field: with N the elements per turn (the fineness times its refinement), every size
// below is a length over N, so that refining scales the whole mesh alike.
// - Each surface's own size: 2 pi rho / N for its radius of curvature rho (a sphere's, a
//   cylinder's, a torus's tube), at most pi ext / N for the body's extent ext (a box: that
//   alone), growing away from the surface by `crecimiento` / N per mm: elements grow
//   geometrically, by about that factor each. A rounded rim is a surface of its own, the torus of
//   its fillet, meshed at `vuelta_de_borde` times the turns of the others and growing by
//   `crecimiento_de_borde` / N (a rim's field is smooth on the scale of its radius: the
//   convergence of its largest field is measured at these, the rims of a string's discs being
//   most of its mesh); a sharp metal rim that no other body of its conductor covers as one
//   rounded to 1 / `arista_viva` of the cylinder's radius or half height.
// - A long cylinder (longer than ten times its radius) grows also along itself, away from the
//   string (the bounding box of the bodies read, not model's cut ends, that are neither long
//   nor boxes): its whole term
//   scaled by 1 + `a_lo_largo` / N per mm of its own size by which a point lies farther from that
//   box than the body's nearest point does, up to `tope_a_lo_largo` times.
// - Each pair of bodies whose surfaces do not touch: `hueco` / N times the sum of the distances
//   to both, which is that fraction of the gap between them where it is narrowest, and grows
//   away from it (at `gruesa` a gap is three elements across: with fewer, two meshes 1.5 apart
//   can differ by less than their error, and the stated error falls short of the true one).
// - The boundary (an earthed sphere): 2 pi R / N, which bounds every size.
// The least of those, and no less than a twentieth of the smallest surface's own size (two
// surfaces that touch at a point the fragment did not mark). Each term stops counting where it
// cannot be the least, so a point sees only the surfaces near it.
class CampoDeTamanos {
public:
    // `toca[i][j]` tells whether the surfaces of bodies i and j touch or cross, the boundary
    // being index `cuerpos.size()`; `extension` is each body's largest side.
    CampoDeTamanos(const std::vector<Cuerpo>& cuerpos, const std::vector<double>& extension, const Punto& centro, double radio,
                   const std::vector<std::vector<bool>>& toca, double por_vuelta);

    // The size (mm) at `p`; safe to call from several threads at once.
    double operator()(const Punto& p) const;

    static constexpr double crecimiento = 8;
    static constexpr double crecimiento_de_borde = 16;
    static constexpr double hueco = 6;
    static constexpr double vuelta_de_borde = 0.75;
    static constexpr double arista_viva = 10;
    static constexpr double a_lo_largo = 2;
    static constexpr double tope_a_lo_largo = 3;

private:
    struct Superficie {
        Forma forma;
        std::size_t cuerpo;  // the body it bounds
        double propio;       // its own size
        double crece;        // how fast it grows away from the surface (per mm)
        Punto centro;        // a sphere that holds it: no point is nearer than |p - centro| - radio
        double radio;
        bool largo = false;  // grows along itself away from the others
        double separacion = 0;
    };
    std::vector<Superficie> superficies_;
    std::vector<std::vector<bool>> pareja_;  // bodies whose surfaces do not touch
    Punto caja_otros_[2]{};                  // the bounding box of the bodies that are not long
    Punto centro_{};
    double radio_ = 0, por_vuelta_, maximo_, menor_, minimo_;
};

}  // namespace campo::detalle
