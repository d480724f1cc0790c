// The corona margin of a conductor's named parts: the onset gradient by Peek's law on the local
// radius of the body at each part's point of largest air-side field, in air of a given density,
// over that field. Pure functions of the scene and its solve; fields in kV/cm at the crest.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "campo/campo.h"
#include "campo/escena.h"

namespace campo {

// The air round the metal, and the state of its surfaces: the altitude (m above sea level) gives
// the pressure of the standard atmosphere, the temperature (degrees C) its own; `rugosidad` is
// Peek's surface factor m of smooth metal (tubes, balls, caps, fittings: 1 as made, lower when
// weathered or soiled), `rugosidad_conductor` that of a stranded conductor (0.83 to 0.87 for
// Peek's stranded cables: 0.85).
struct Aire {
    double altitud_m = 0;
    double temperatura_c = 20;
    double rugosidad = 1;
    double rugosidad_conductor = 0.85;
};

// The bounds of the air's values that the geometry's reader applies.
inline constexpr double altitud_min_m = -500, altitud_max_m = 6000;
inline constexpr double temperatura_min_c = -60, temperatura_max_c = 60;

// The relative air density delta: (p / 101.325 kPa) (293.15 K / (273.15 + t)), p of the
// standard atmosphere's troposphere at the altitude, 101.325 (1 - 2.25577e-5 h)^5.25588 kPa.
// 1 at sea level and 20 degrees C.
double densidad_relativa(const Aire& aire);

// The highest voltage for equipment (kV between phases) of a nominal line-to-line tension: the
// standard series' 145 kV for 132 to 138 kV, 245 for 220 to 230, 420 for 380 to 400 (each within
// half a kV), otherwise 1.1 times the nominal.
double tension_max_de_equipo(double nominal_linea_kv);

// How the onset is found at a point of a body's surface, from the body's shape there: a sphere
// by the sphere's law; a cylinder's side, a torus's tube and a rounded rim by the cylinder's law
// on their smaller radius of curvature (the larger one, across, only raises the onset: so the
// cylinder's law is on the safe side); a flat face by the uniform field's 30 m delta, the
// cylinder's law as its radius grows without bound; a sharp rim (a cylinder's without
// radio_borde) has no radius: its largest field is the mesh's, and it has no onset.
enum class Ley { cilindro, esfera, plano, arista_viva };

std::string_view nombre_de_ley(Ley ley);

// The law at a point and its local radius (mm; 0 for a plane and a sharp rim).
struct Curvatura {
    Ley ley = Ley::plano;
    double radio_mm = 0;
};

// The distance (mm) from a point to the body's surface.
double distancia_a_superficie(const Forma& forma, const Punto& p);

// The shape of the body's surface at its point nearest p. On a cylinder without radio_borde a
// point within a quarter of the smaller of its radius and half its height from a rim is at the
// rim (its field there grows as the mesh refines).
Curvatura curvatura_en(const Forma& forma, const Punto& p);

// Peek's onset gradient (kV/cm, crest) for a surface factor m and relative air density delta on
// a radius r (cm): a cylinder's g = 30 m delta (1 + 0.301 / sqrt(delta r)), a sphere's
// g = 27.2 m delta (1 + 0.54 / sqrt(delta r)); a plane's 30 m delta. None at a sharp rim.
std::optional<double> inicio_de_corona_kv_cm(const Curvatura& curvatura, double m, double delta);

// What the margin of the parts is asked of: the air; the factor from the solve's fields to those
// at the tension of the margin (for a string, the highest voltage for equipment over the solved
// tension); a fixed limit of the field (kV/cm, crest) that replaces the onset; the names of the
// parts that are stranded conductors.
struct PedidoDeCorona {
    Aire aire{};
    double escala = 1;
    std::optional<double> limite_kv_cm{};
    std::vector<std::string> trenzadas{};
};

// The margin of one part: its largest air-side field at the tension of the margin, the body's
// shape there, the surface factor, the onset (or the limit given), and the margin, onset over
// field; no margin for a part without air-side field, or at a sharp rim without a limit given.
struct MargenDeParte {
    std::string parte;
    double campo_kv_cm = 0;
    Curvatura curvatura;
    double rugosidad = 1;
    std::optional<double> inicio_kv_cm;
    std::optional<double> margen;
};

struct Corona {
    double densidad = 1;
    std::vector<MargenDeParte> partes;
    // The least margin of the parts that have one.
    std::optional<double> margen_min;
};

// The margins of the solve's parts (Resultado::partes) in the scene whose bodies they name: each
// part's point of largest air-side field lies on the part's body nearest it.
Corona corona_de(const Escena& escena, const std::vector<Parte>& partes, const PedidoDeCorona& pedido);

}  // namespace campo
