// The geometry of a field solve: a scene of bodies, each a conductor or a dielectric, inside an
// earthed outer sphere; value types only, lengths in mm, permittivities relative.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace campo {

using Punto = std::array<double, 3>;

struct Esfera {
    Punto centro;
    double radio;
};
// A circular cylinder from the centre of its base face along `eje` (whose length is its height),
// its two rims rounded to `radio_borde` (0: sharp; else under the radius and half the height).
struct Cilindro {
    Punto base;
    Punto eje;
    double radio;
    double radio_borde = 0;
};
// A box with its sides parallel to the axes, from the corner of least coordinates.
struct Caja {
    Punto esquina;
    Punto lados;
};
// A torus round the axis `eje` (any length) through `centro`.
struct Toro {
    Punto centro;
    Punto eje;
    double radio_mayor;
    double radio_menor;
};
using Forma = std::variant<Esfera, Cilindro, Caja, Toro>;

// A body is part of the conductor `conductor` (bodies of one name are one conductor; the name
// `tierra` joins the earthed boundary) or, with `conductor` empty, a dielectric of permittivity
// `er`. A conductor inside a dielectric body is cut out of it. A conductor's body with a
// `parte` (a ring, a cap, a fitting) has the largest field on its surface reported on its own;
// bodies of one conductor may share a part's name.
// A body with `leido` false (a model's cut end) counts in no conductor's largest field.
struct Cuerpo {
    Forma forma;
    std::string conductor;
    double er = 1.0;
    std::string parte{};
    bool leido = true;
    // What a refusal calls the body where its number would tell its user nothing (a string's
    // cap, ring or cross-arm: "el anillo 1"); empty for a scene's bodies.
    std::string nombre{};
};

// A conductor of the scene: at the potential `potencial_kv`, or floating (no value): its net
// charge is zero and its potential follows.
struct Conductor {
    std::string nombre;
    std::optional<double> potencial_kv;
};

// The largest measure of a scene, mm: every coordinate and length of its bodies and its
// boundary's radius within 10 km (beyond, the geometry kernel's tolerances and the mesh's
// sizes lose their meaning long before a number overflows).
inline constexpr double medida_max_mm = 1e7;

// The largest relative permittivity of a material (the ferroelectric ceramics reach some
// 10^4).
inline constexpr double er_max = 1e5;

// The name of the earthed outer boundary, the reference of every potential.
inline const std::string tierra = "tierra";

// The conductors in the order of the results (every name of a conductor body but `tierra`,
// each once); the outer sphere's radius round the centre of the bodies' bounding box, by default
// ten times the box's largest side. An axisymmetric scene (every body turns round the z axis:
// spheres centred on it, cylinders along it, tori round it, no boxes) is solved on its section
// r >= 0 of the plane y = 0, a 2-D problem, and its outer boundary is centred on the axis.
struct Escena {
    std::vector<Cuerpo> cuerpos;
    std::vector<Conductor> conductores;
    std::optional<double> frontera_mm;
    bool axisimetrica = false;
};

// The largest field magnitude on a surface (kV/cm, at the crest of the potentials) and where it
// is (mm: the centroid of the mesh face that carries it).
struct Maximo {
    double kv_cm = 0;
    Punto donde{};
};

// The mesh's fineness: 20, 40 or 60 elements per turn of a curved surface (mallado.cpp).
enum class Malla { gruesa, media, fina };

// The fineness's name, as the command line and the outputs write it.
constexpr std::string_view nombre_de_malla(Malla malla) {
    switch (malla) {
        case Malla::gruesa: return "gruesa";
        case Malla::media: return "media";
        case Malla::fina: return "fina";
    }
    return "media";
}

// The stages of a solve, as it tells them to Opciones::avisar when each begins.
enum class Etapa { construyendo, mallando, resolviendo };

struct Opciones {
    Malla malla = Malla::media;
    int orden = 2;  // of the finite elements: 1 or 2
    // A factor on the fineness's elements per turn, and so on every size of the mesh: 2 halves
    // the elements' sides. Finite and > 0.
    double refinamiento = 1;
    // When true, the result keeps the mesh with the potential and the field (Resultado::campo)
    // for the writers of fields and sections.
    bool con_campo = false;
    // Told when each stage begins (a progress line); may be empty.
    std::function<void(Etapa)> avisar{};
};

// A scene that cannot be built or solved, with the reason in Spanish (naming the bodies by
// their number from 1 where bodies are at fault).
struct ErrorDeCampo : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace campo
