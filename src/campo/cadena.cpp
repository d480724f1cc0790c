// A string of cap-and-pin discs built as a scene of spheres, cylinders, tori and boxes, and its
// field solve read as the voltage share, the network between its joints and its ladder.
#include "campo/cadena.h"

#include "cadena/red.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace campo {
namespace {

std::string numero(double x) {
    std::string texto = std::to_string(x);
    texto.erase(texto.find_last_not_of('0') + 1);
    if (texto.back() == '.') texto.pop_back();
    return texto;
}

void positivo(const std::string& clave, double valor) {
    if (!(valor > 0)) throw ErrorDeCampo(clave + " debe ser mayor que 0, no " + numero(valor));
}

std::string nudo(int k) { return "nudo " + std::to_string(k); }

// A network of the field that the string engine does not take as a case.
[[noreturn]] void no_es_un_caso(const cadena::Defecto& defecto) {
    throw ErrorDeCampo("la red de la cadena no es un caso: " + cadena::quien(defecto) + " " + defecto.texto);
}

// A body that turns round the z axis, as its section r <= radio, z0 <= z <= z1.
struct Seccion {
    double radio, z0, z1;
};

// Whether a tube of radius `r` round the circle of radius `R` at height `z` (a ring) meets the
// section.
bool toca(const Seccion& s, double R, double z, double r) {
    const double dr = std::max(0.0, R - s.radio);
    const double dz = std::max({0.0, s.z0 - z, z - s.z1});
    return std::hypot(dr, dz) <= r;
}

// The vertical layout of the string: disc k's cap top at tope(k) (k = 1 .. n + 1, the last the
// line end, where the last pin ends), cap 1's top at z = 0.
struct Trazado {
    const Disco& d;
    double tope(int k) const { return -(k - 1) * d.paso; }
    Seccion casquete(int k) const { return {d.casquete_diametro / 2, tope(k) - d.casquete_alto, tope(k)}; }
    Seccion cabeza(int k) const {
        const double z1 = tope(k) - d.casquete_alto;
        return {d.cabeza_diametro / 2, z1 - d.cabeza_alto, z1};
    }
    Seccion faldon(int k) const {
        const double z1 = tope(k) - d.casquete_alto - d.cabeza_alto;
        return {d.diametro / 2, z1 - d.faldon_espesor, z1};
    }
    Seccion espiga(int k) const {
        const double z1 = tope(k) - d.casquete_alto - d.holgura;
        return {d.espiga_diametro / 2, tope(k) - d.casquete_alto - d.cabeza_alto, z1};
    }
    // Subtle: the shank reaches into the next cap (or the line-end fitting) by half a cap's
    // height and halfway up its pin's top, so that the bodies of one joint are one piece.
    Seccion vastago(int k) const {
        const Seccion arriba = espiga(k);
        return {d.vastago_diametro / 2, tope(k + 1) - d.casquete_alto / 2, (arriba.z0 + arriba.z1) / 2};
    }
};

Cilindro cilindro(const Seccion& s, double radio_borde = 0) { return Cilindro{{0, 0, s.z0}, {0, 0, s.z1 - s.z0}, s.radio, radio_borde}; }

// The bundle's subconductors in the plane across the line (y, z from the bundle's centre):
// one on the axis, two side by side, three in a triangle with its apex up, four in a square.
std::vector<std::array<double, 2>> haz(int subconductores, double separacion) {
    const double s = separacion;
    switch (subconductores) {
        case 2:
            return {{-s / 2, 0}, {s / 2, 0}};
        case 3: {
            const double h = s / std::sqrt(3.0);
            return {{0, h}, {-s / 2, -h / 2}, {s / 2, -h / 2}};
        }
        case 4:
            return {{-s / 2, -s / 2}, {s / 2, -s / 2}, {-s / 2, s / 2}, {s / 2, s / 2}};
        default:
            return {{0, 0}};
    }
}

// Where the line-end fitting ends: at the conductor's axis, or half a pitch below the last pin.
double abajo_de(const CadenaDeDiscos& discos) {
    const double fin = Trazado{discos.disco}.tope(discos.aisladores + 1);
    return discos.conductor ? fin - discos.conductor->distancia : fin - discos.disco.paso / 2;
}

// The top of the tower's ground: altura_cruceta below the cross-arm's underside.
double suelo_de(const CadenaDeDiscos& discos) { return discos.cruceta->herraje - discos.torre->altura_cruceta; }

// The conductor's length: as given, else over a ground largo_sobre_suelo times its axis's height.
double largo_de(const CadenaDeDiscos& discos) {
    const ConductorLinea& c = *discos.conductor;
    if (c.largo) return *c.largo;
    return discos.torre ? largo_sobre_suelo * (abajo_de(discos) - suelo_de(discos)) : largo_de_conductor;
}

// The tower beside the string and its ground under it, each clear of the string's bodies.
void comprobar_torre(const CadenaDeDiscos& discos, const Torre& torre) {
    if (!discos.cruceta) throw ErrorDeCampo("la torre necesita una cruceta ([cadena.cruceta]) de la que cuelgue la cadena");
    positivo("torre.ancho", torre.ancho);
    positivo("torre.fondo", torre.fondo);
    positivo("torre.distancia", torre.distancia);
    positivo("torre.altura_cruceta", torre.altura_cruceta);
    const Disco& d = discos.disco;
    // The string's bodies turn round the axis within the shed's radius.
    if (torre.distancia <= d.diametro / 2)
        throw ErrorDeCampo("la torre atraviesa la cadena: torre.distancia (" + numero(torre.distancia) +
                           " mm) debe ser mayor que el radio del faldon (" + numero(d.diametro / 2) + " mm)");
    for (std::size_t a = 0; a < discos.anillos.size(); ++a) {
        const Anillo& anillo = discos.anillos[a];
        if (torre.distancia <= anillo.radio + anillo.tubo / 2)
            throw ErrorDeCampo("la torre atraviesa el anillo " + std::to_string(a + 1) + ": torre.distancia es corta");
    }
    // The lowest metal of the string: the conductor's, the line-end fitting's ball, the rings.
    const double abajo = abajo_de(discos);
    double bajo = abajo - d.casquete_diametro / 4;
    const double fin = Trazado{d}.tope(discos.aisladores + 1);
    for (const Anillo& anillo : discos.anillos)
        bajo = std::min(bajo, (anillo.lado == Anillo::Lado::linea ? fin + anillo.altura : -anillo.altura) - anillo.tubo / 2);
    if (const auto& c = discos.conductor) {
        for (const auto& [y, dz] : haz(c->subconductores, c->separacion)) {
            bajo = std::min(bajo, abajo + dz - c->diametro / 2);
            if (y - c->diametro / 2 <= -torre.distancia)
                throw ErrorDeCampo("la torre atraviesa el conductor: torre.distancia es corta");
        }
    }
    if (bajo <= suelo_de(discos))
        throw ErrorDeCampo("el suelo atraviesa la cadena: torre.altura_cruceta (" + numero(torre.altura_cruceta) +
                           " mm) debe pasar de los " + numero(discos.cruceta->herraje - bajo) +
                           " mm que cuelgan la cadena y su conductor bajo la cruceta");
}

void comprobar(const CadenaDeDiscos& discos) {
    if (discos.aisladores < 1) throw ErrorDeCampo("aisladores debe ser al menos 1, no " + std::to_string(discos.aisladores));
    const Disco& d = discos.disco;
    if (discos.tension_kv) positivo("tension_kv", *discos.tension_kv);
    positivo("diametro", d.diametro);
    positivo("paso", d.paso);
    if (!(d.er >= 1)) throw ErrorDeCampo("er debe ser al menos 1, no " + numero(d.er));
    if (!(d.er <= er_max)) throw ErrorDeCampo("er debe ser a lo sumo 100000, no " + numero(d.er));
    positivo("casquete_diametro", d.casquete_diametro);
    positivo("casquete_alto", d.casquete_alto);
    positivo("cabeza_diametro", d.cabeza_diametro);
    positivo("cabeza_alto", d.cabeza_alto);
    positivo("faldon_espesor", d.faldon_espesor);
    positivo("vastago_diametro", d.vastago_diametro);
    positivo("holgura", d.holgura);
    if (d.casquete_diametro >= d.diametro || d.cabeza_diametro >= d.diametro)
        throw ErrorDeCampo("casquete_diametro y cabeza_diametro deben ser menores que diametro (" + numero(d.diametro) + " mm)");
    positivo("espiga_diametro", d.espiga_diametro);
    if (d.espiga_diametro >= d.cabeza_diametro)
        throw ErrorDeCampo("espiga_diametro debe ser menor que cabeza_diametro (" + numero(d.cabeza_diametro) + " mm)");
    if (d.vastago_diametro >= d.espiga_diametro || d.vastago_diametro >= d.casquete_diametro)
        throw ErrorDeCampo("vastago_diametro debe ser menor que espiga_diametro y casquete_diametro");
    if (d.holgura >= d.cabeza_alto)
        throw ErrorDeCampo("holgura debe ser menor que cabeza_alto (" + numero(d.cabeza_alto) + " mm): la espiga va dentro de la cabeza");
    // Each rim's radius within its flat face and half its part's height.
    const auto borde = [](const std::string& clave, double valor, double limite) {
        positivo(clave, valor);
        if (valor >= limite) throw ErrorDeCampo(clave + " debe ser menor que " + numero(limite) + " mm, no " + numero(valor));
    };
    borde("casquete_radio_borde", d.casquete_radio_borde, std::min((d.casquete_diametro - d.cabeza_diametro) / 2, d.casquete_alto / 2));
    borde("espiga_radio_borde", d.espiga_radio_borde,
          std::min((d.espiga_diametro - d.vastago_diametro) / 2, (d.cabeza_alto - d.holgura) / 2));
    borde("herraje_radio_borde", d.herraje_radio_borde, d.casquete_diametro / 4 - d.vastago_diametro / 2);
    const double alto = d.casquete_alto + d.cabeza_alto + d.faldon_espesor;
    if (d.paso <= alto)
        throw ErrorDeCampo("el paso (" + numero(d.paso) +
                      " mm) no deja sitio al aislador: casquete_alto, cabeza_alto y faldon_espesor "
                      "suman " +
                      numero(alto) + " mm");
    if (discos.frontera_mm) positivo("frontera_mm", *discos.frontera_mm);
    if (const auto& c = discos.cruceta) {
        positivo("cruceta.ancho", c->ancho);
        positivo("cruceta.alto", c->alto);
        positivo("cruceta.largo", c->largo);
        positivo("cruceta.herraje", c->herraje);
        if (c->ancho <= d.vastago_diametro || c->largo <= d.vastago_diametro)
            throw ErrorDeCampo("la cruceta debe ser mas ancha que el herraje (vastago_diametro, " + numero(d.vastago_diametro) + " mm)");
    }
    const Trazado t{d};
    const int n = discos.aisladores;
    if (const auto& c = discos.conductor) {
        positivo("conductor.diametro", c->diametro);
        positivo("conductor.distancia", c->distancia);
        if (c->largo) positivo("conductor.largo", *c->largo);
        if (c->subconductores < 1 || c->subconductores > 4)
            throw ErrorDeCampo("conductor.subconductores debe estar entre 1 y 4, no " + std::to_string(c->subconductores));
        if (c->subconductores > 1 && !(c->separacion > c->diametro))
            throw ErrorDeCampo("conductor.separacion debe ser mayor que conductor.diametro (" + numero(c->diametro) + " mm), no " +
                          numero(c->separacion));
        // A subconductor crosses the axis's plane x = 0: it meets a body that turns round the axis
        // where its circle in that plane meets the body's section there.
        const double r = c->diametro / 2;
        for (const auto& [y, dz] : haz(c->subconductores, c->separacion)) {
            const double z = t.tope(n + 1) - c->distancia + dz;
            for (int k = 1; k <= n; ++k) {
                std::vector<Seccion> secciones{t.casquete(k), t.cabeza(k), t.faldon(k)};
                // The last pin is the line's own.
                if (k < n) secciones.insert(secciones.end(), {t.espiga(k), t.vastago(k)});
                for (const Seccion& s : secciones) {
                    const double lejos = std::hypot(std::max(0.0, std::abs(y) - s.radio), std::max({0.0, s.z0 - z, z - s.z1}));
                    if (lejos <= r)
                        throw ErrorDeCampo("el conductor atraviesa el aislador " + std::to_string(k) + ": conductor.distancia es corta");
                }
            }
        }
    }
    if (const auto& torre = discos.torre) comprobar_torre(discos, *torre);
    for (std::size_t a = 0; a < discos.anillos.size(); ++a) {
        const Anillo& anillo = discos.anillos[a];
        const std::string nombre = "el anillo " + std::to_string(a + 1);
        positivo("anillo.radio", anillo.radio);
        positivo("anillo.tubo", anillo.tubo);
        if (anillo.radio <= anillo.tubo / 2) throw ErrorDeCampo(nombre + " necesita radio mayor que la mitad de tubo");
        const double r = anillo.tubo / 2;
        const double z = anillo.lado == Anillo::Lado::linea ? t.tope(n + 1) + anillo.altura : -anillo.altura;
        for (int k = 1; k <= n; ++k)
            for (const Seccion& s : {t.casquete(k), t.cabeza(k), t.faldon(k), t.espiga(k), t.vastago(k)})
                if (toca(s, anillo.radio, z, r)) throw ErrorDeCampo(nombre + " atraviesa el aislador " + std::to_string(k));
        if (const auto& c = discos.conductor) {
            const double zc = t.tope(n + 1) - c->distancia;
            for (const auto& [y, dz] : haz(c->subconductores, c->separacion)) {
                const double lejos = std::hypot(std::max(0.0, std::abs(y) - anillo.radio), zc + dz - z);
                if (lejos <= r + c->diametro / 2) throw ErrorDeCampo(nombre + " atraviesa el conductor");
            }
        }
    }
}

}  // namespace

Escena escena_de(const CadenaDeDiscos& discos) {
    comprobar(discos);
    const Disco& d = discos.disco;
    const Trazado t{d};
    const int n = discos.aisladores;
    const auto de_nudo = [n](int k) { return k == 0 ? tierra : k == n ? std::string("linea") : nudo(k); };

    Escena escena;
    for (int k = 1; k <= n; ++k) {
        const std::string espiga = "espiga " + std::to_string(k), casquete = "casquete " + std::to_string(k);
        const std::string del_aislador = " del aislador " + std::to_string(k);
        escena.cuerpos.push_back(Cuerpo{cilindro(t.casquete(k), d.casquete_radio_borde), de_nudo(k - 1), 1, casquete, true, "el " + casquete});
        escena.cuerpos.push_back(Cuerpo{cilindro(t.cabeza(k)), "", d.er, {}, true, "la cabeza" + del_aislador});
        escena.cuerpos.push_back(Cuerpo{cilindro(t.faldon(k)), "", d.er, {}, true, "el faldon" + del_aislador});
        escena.cuerpos.push_back(Cuerpo{cilindro(t.espiga(k), d.espiga_radio_borde), de_nudo(k), 1, espiga, true, "la " + espiga});
        escena.cuerpos.push_back(Cuerpo{cilindro(t.vastago(k)), de_nudo(k), 1, espiga, true, "el vastago" + del_aislador});
    }

    // The line-end fitting: a socket half a cap across from the last pin's end down to the
    // conductor's axis (half a pitch without a conductor), its top rim rounded, ended by a ball
    // of its radius. Subtle: the socket reaches a rim's radius below the ball's centre, so that
    // its lower rounded rim lies inside the ball.
    const double fin = t.tope(n + 1);
    const double radio_herraje = d.casquete_diametro / 4, borde = d.herraje_radio_borde;
    const double abajo = abajo_de(discos);
    const std::string herraje_linea = "herraje de linea";
    escena.cuerpos.push_back(Cuerpo{Cilindro{{0, 0, abajo - borde}, {0, 0, fin - abajo + borde}, radio_herraje, borde}, "linea", 1,
                                    herraje_linea, true, "el " + herraje_linea});
    escena.cuerpos.push_back(Cuerpo{Esfera{{0, 0, abajo}, radio_herraje}, "linea", 1, herraje_linea, true, "el " + herraje_linea});

    if (const auto& c = discos.conductor) {
        // Each subconductor in three lengths with balls at its ends: the middle half is the named
        // part, away from the ends where the model cuts the line, whose fields are the cut's and
        // are read nowhere.
        const double r = c->diametro / 2, cuarto = largo_de(discos) / 4;
        for (const auto& [y, dz] : haz(c->subconductores, c->separacion)) {
            const double z = abajo + dz;
            escena.cuerpos.push_back(Cuerpo{Cilindro{{-cuarto, y, z}, {2 * cuarto, 0, 0}, r}, "linea", 1, "conductor", true, "el conductor"});
            for (double lado : {-1.0, 1.0}) {
                escena.cuerpos.push_back(Cuerpo{Cilindro{{lado * cuarto, y, z}, {lado * cuarto, 0, 0}, r}, "linea", 1, {}, false, "el conductor"});
                escena.cuerpos.push_back(Cuerpo{Esfera{{2 * lado * cuarto, y, z}, r}, "linea", 1, {}, false, "el conductor"});
            }
        }
    }

    if (const auto& c = discos.cruceta) {
        // The earth-end fitting from inside cap 1 to inside the beam.
        const double dentro = std::min(c->alto / 2, d.casquete_alto / 2);
        escena.cuerpos.push_back(Cuerpo{
            Cilindro{{0, 0, -d.casquete_alto / 2}, {0, 0, c->herraje + d.casquete_alto / 2 + dentro}, d.vastago_diametro / 2}, tierra, 1, {}, true,
            "el herraje de la cruceta"});
        // With a tower the beam runs from the tower body's middle to largo / 2 past the axis.
        const double raiz = discos.torre ? -discos.torre->distancia - discos.torre->ancho / 2 : -c->largo / 2;
        escena.cuerpos.push_back(
            Cuerpo{Caja{{-c->ancho / 2, raiz, c->herraje}, {c->ancho, c->largo / 2 - raiz, c->alto}}, tierra, 1, {}, true, "la cruceta"});
    }

    if (const auto& torre = discos.torre) {
        // The tower's body from within the ground to the beam's top, and the ground: a slab a
        // metre thick whose side is the conductor's length (four times the height without one) and
        // twice the height more, so that the ground under the conductor's ends is a plane's.
        const Cruceta& c = *discos.cruceta;
        const double suelo = suelo_de(discos);
        constexpr double espesor = 1000;
        escena.cuerpos.push_back(Cuerpo{Caja{{-torre->fondo / 2, -torre->distancia - torre->ancho, suelo - espesor / 2},
                                             {torre->fondo, torre->ancho, c.herraje + c.alto - suelo + espesor / 2}},
                                        tierra, 1, {}, true, "la torre"});
        const double alto = c.herraje - suelo;
        const double lado = (discos.conductor ? largo_de(discos) : 4 * alto) + 2 * alto;
        escena.cuerpos.push_back(Cuerpo{Caja{{-lado / 2, -lado / 2, suelo - espesor}, {lado, lado, espesor}}, tierra, 1, {}, true, "el suelo de la torre"});
        // Over an earthed ground the field falls off as a dipole's: the boundary, by default,
        // twice the ground's side round the scene.
        if (!discos.frontera_mm) escena.frontera_mm = frontera_sobre_suelo * lado;
    }

    for (std::size_t a = 0; a < discos.anillos.size(); ++a) {
        const Anillo& anillo = discos.anillos[a];
        const bool linea = anillo.lado == Anillo::Lado::linea;
        const double z = linea ? fin + anillo.altura : -anillo.altura;
        const std::string nombre = "anillo " + std::to_string(a + 1);
        escena.cuerpos.push_back(Cuerpo{Toro{{0, 0, z}, {0, 0, 1}, anillo.radio, anillo.tubo / 2}, linea ? "linea" : tierra, 1, nombre, true, "el " + nombre});
    }

    for (int k = 1; k < n; ++k) escena.conductores.push_back(Conductor{nudo(k), std::nullopt});
    escena.conductores.push_back(Conductor{"linea", std::sqrt(2.0) * discos.tension_del_campo_kv()});
    if (!escena.frontera_mm) escena.frontera_mm = discos.frontera_mm;
    escena.axisimetrica = !discos.cruceta && !discos.conductor && !discos.torre;
    return escena;
}

ResultadoCadena resolver_cadena(const CadenaDeDiscos& discos, const Opciones& opciones) {
    return analizar_cadena(resolver(escena_de(discos), opciones), discos.tension_kv);
}

ResultadoCadena analizar_cadena(Resultado campo, std::optional<double> tension_kv) {
    ResultadoCadena r;
    r.campo = std::move(campo);
    const int n = static_cast<int>(r.campo.conductores.size());
    const auto& m = r.campo.maxwell_pF;
    const double linea = r.campo.potencial_kv[n - 1];

    // The joints' potentials, pu: joint 0 is tierra, joint k the conductor k - 1.
    std::vector<double>& v = r.reparto.potencial;
    v.assign(static_cast<std::size_t>(n) + 1, 0.0);
    for (int k = 1; k <= n; ++k) v[k] = r.campo.potencial_kv[k - 1] / linea;
    for (int k = 1; k <= n; ++k) r.reparto.tension.push_back(v[k] - v[k - 1]);

    // The network: c(i, j) = -M(i, j) between joints, c(0, k) the row sum (the capacitance to
    // tierra).
    for (int i = 0; i <= n; ++i)
        for (int j = i + 1; j <= n; ++j) {
            double valor = 0;
            if (i == 0)
                for (int k = 0; k < n; ++k) valor += m[j - 1][k];
            else valor = -m[i - 1][j - 1];
            const double diagonal = i == 0 ? m[j - 1][j - 1] : std::min(m[i - 1][i - 1], m[j - 1][j - 1]);
            if (valor < 0 && valor >= -ruido_acoplamiento * diagonal) valor = 0;
            if (valor < 0)
                throw ErrorDeCampo("la malla da un acoplamiento negativo (" + numero(valor) + " pF) entre los nudos " + std::to_string(i) +
                                   " y " + std::to_string(j) + ": pruebe una malla mas fina");
            r.acoplamientos.push_back({i, j, valor});
        }
    if (auto defecto = cadena::comprobar_red(n, r.acoplamientos)) no_es_un_caso(*defecto);
    cadena::Caso caso;
    caso.unidad = cadena::Unidad::pF;
    caso.tension_kv = tension_kv;
    r.red = cadena::con_red(std::move(caso), n, r.acoplamientos);
    if (auto defecto = cadena::comprobar(r.red)) no_es_un_caso(*defecto);

    // The ladder: the network's C, CT and CC, where C(1) carries c(0, 1) whole and C(n)
    // c(n-1, n), so that CT(1) = CC(n-1) = 0.
    r.escalera = r.red;
    r.escalera.red = false;
    r.escalera.acoplamientos.clear();
    if (auto defecto = cadena::comprobar(r.escalera)) no_es_un_caso(*defecto);
    r.reparto_escalera = cadena::resolver(r.escalera);
    for (int k = 0; k < n; ++k) {
        const double d = 100 * std::abs(r.reparto_escalera.tension[k] - r.reparto.tension[k]);
        r.desviacion_puntos = std::max(r.desviacion_puntos, d);
    }
    return r;
}

}  // namespace campo
