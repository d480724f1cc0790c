// The reader of geometry files: every key of a scene and of a string lands in its value, the
// defaults of a disc hold for the keys left out, and a refusal of the solve that names bodies
// names their lines.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "formatos-campo/geometria.h"

namespace {

using formatos::Geometria;

// Reads a text that the test expects to be accepted. A refusal is reported with its message and an
// empty Geometria is returned, so the test goes on rather than stopping here. The fixed name
// dir/g.toml is what the messages begin with, and it supplies the title when the text has none.
Geometria leida(const std::string& texto) {
    auto g = formatos::leer_geometria(texto, "dir/g.toml");
    if (auto* r = std::get_if<formatos::Rechazo>(&g)) {
        ADD_FAILURE() << formatos::mensaje(*r);
        return {};
    }
    return std::get<Geometria>(std::move(g));
}

// The numbers beside the tables are lines of this text, and several tests expect them: a line
// added or removed here moves 4, 10, 16 and 21 and the messages built from them. The conductors
// are listed b before a on purpose for the check of their order, as the bodies name a first.
const std::string escena =
    "[escena]\n"             // 1
    "frontera_mm = 9000\n"   // 2
    "axisimetrica = true\n"  // 3
    "[[escena.cuerpo]]\n"    // 4
    "forma = \"esfera\"\ncentro = [1, 2, 3]\nradio = 4\nconductor = \"a\"\nparte = \"punta\"\n"
    "[[escena.cuerpo]]\n"  // 10
    "forma = \"cilindro\"\nbase = [0, 0, -5]\neje = [0, 0, 10]\nradio = 2.5\ner = 4\n"
    "[[escena.cuerpo]]\n"  // 16
    "forma = \"caja\"\nesquina = [-1, -1, -1]\nlados = [2, 3, 4]\nconductor = \"tierra\"\n"
    "[[escena.cuerpo]]\n"  // 21
    "forma = \"toro\"\ncentro = [0, 0, 7]\neje = [0, 0, 1]\nradio_mayor = 30\nradio_menor = 3\nconductor = \"b\"\n"
    "[escena.conductores]\n"
    "b = \"flotante\"\n"
    "a = { potencial_kv = -2.5 }\n";

TEST(Geometria, EveryKeyOfASceneLandsInItsValue) {
    const Geometria g = leida(escena);
    // No titulo in the text, so the title is the file's name without directory or extension.
    EXPECT_EQ(g.titulo, "g");
    EXPECT_EQ(g.lineas_cuerpos, (std::vector<int>{4, 10, 16, 21}));
    const auto& e = std::get<campo::Escena>(g.modelo);
    EXPECT_EQ(e.frontera_mm, 9000);
    EXPECT_TRUE(e.axisimetrica);
    ASSERT_EQ(e.cuerpos.size(), 4u);
    const auto& esfera = std::get<campo::Esfera>(e.cuerpos[0].forma);
    EXPECT_EQ(esfera.centro, (campo::Punto{1, 2, 3}));
    EXPECT_EQ(esfera.radio, 4);
    EXPECT_EQ(e.cuerpos[0].conductor, "a");
    EXPECT_EQ(e.cuerpos[0].parte, "punta");
    const auto& cilindro = std::get<campo::Cilindro>(e.cuerpos[1].forma);
    EXPECT_EQ(cilindro.base, (campo::Punto{0, 0, -5}));
    EXPECT_EQ(cilindro.eje, (campo::Punto{0, 0, 10}));
    EXPECT_EQ(cilindro.radio, 2.5);
    // The cylinder gives er and no conductor, which leaves the name empty; that is how a
    // dielectric body differs from the others of this scene.
    EXPECT_EQ(e.cuerpos[1].conductor, "");
    EXPECT_EQ(e.cuerpos[1].er, 4);
    const auto& caja = std::get<campo::Caja>(e.cuerpos[2].forma);
    EXPECT_EQ(caja.esquina, (campo::Punto{-1, -1, -1}));
    EXPECT_EQ(caja.lados, (campo::Punto{2, 3, 4}));
    EXPECT_EQ(e.cuerpos[2].conductor, "tierra");
    const auto& toro = std::get<campo::Toro>(e.cuerpos[3].forma);
    EXPECT_EQ(toro.centro, (campo::Punto{0, 0, 7}));
    EXPECT_EQ(toro.radio_mayor, 30);
    EXPECT_EQ(toro.radio_menor, 3);
    // The conductors in the order the bodies first name them, tierra not among them.
    ASSERT_EQ(e.conductores.size(), 2u);
    EXPECT_EQ(e.conductores[0].nombre, "a");
    EXPECT_EQ(e.conductores[0].potencial_kv, -2.5);
    EXPECT_EQ(e.conductores[1].nombre, "b");
    // A floating conductor is stored as one without a potential, not as one at 0 kV.
    EXPECT_FALSE(e.conductores[1].potencial_kv);
}

TEST(Geometria, EveryKeyOfAStringLandsInItsValueAndTheDiscKeepsItsDefaults) {
    // The keys of the disc stand directly under [cadena] but land in c.disco, while aisladores and
    // frontera_mm stay in the string itself. The disc's diametro and the second ring's altura are
    // left out so that their defaults can be seen.
    const Geometria g = leida(
        "titulo = \"Trece\"\ntension_linea_kv = 300\n"
        "[cadena]\naisladores = 13\npaso = 170\ner = 6\nholgura = 2\nfrontera_mm = 20000\n"
        "casquete_diametro = 120\ncasquete_alto = 50\ncabeza_diametro = 80\ncabeza_alto = 40\nfaldon_espesor = 6\n"
        "vastago_diametro = 16\nespiga_diametro = 44\ncasquete_radio_borde = 3\nespiga_radio_borde = 2.5\nherraje_radio_borde = 4\n"
        "[cadena.cruceta]\nancho = 100\nalto = 200\nlargo = 3000\nherraje = 150\n"
        "[cadena.conductor]\ndiametro = 30\ndistancia = 250\nlargo = 4000\nsubconductores = 2\nseparacion = 400\n"
        "[[cadena.anillo]]\nlado = \"linea\"\nradio = 200\ntubo = 40\naltura = 120\n"
        "[[cadena.anillo]]\nlado = \"tierra\"\nradio = 150\ntubo = 25\n");
    EXPECT_EQ(g.titulo, "Trece");
    const auto& c = std::get<campo::CadenaDeDiscos>(g.modelo);
    EXPECT_EQ(c.aisladores, 13);
    ASSERT_TRUE(c.tension_kv);
    // The file gives the voltage between phases and the model keeps that to earth: 300 / sqrt(3)
    // is about 173.2 kV. The comparison allows for the rounding of the division.
    EXPECT_DOUBLE_EQ(*c.tension_kv, 300 / std::sqrt(3.0));
    // Defaults are taken from a freshly built value, so changing a default does not break this
    // test.
    const campo::Disco defecto;
    EXPECT_EQ(c.disco.diametro, defecto.diametro);
    EXPECT_EQ(c.disco.casquete_diametro, 120);
    EXPECT_EQ(c.disco.casquete_alto, 50);
    EXPECT_EQ(c.disco.cabeza_diametro, 80);
    EXPECT_EQ(c.disco.cabeza_alto, 40);
    EXPECT_EQ(c.disco.faldon_espesor, 6);
    EXPECT_EQ(c.disco.vastago_diametro, 16);
    EXPECT_EQ(c.disco.espiga_diametro, 44);
    EXPECT_EQ(c.disco.paso, 170);
    EXPECT_EQ(c.disco.er, 6);
    EXPECT_EQ(c.disco.holgura, 2);
    EXPECT_EQ(c.disco.casquete_radio_borde, 3);
    EXPECT_EQ(c.disco.espiga_radio_borde, 2.5);
    EXPECT_EQ(c.disco.herraje_radio_borde, 4);
    EXPECT_EQ(c.frontera_mm, 20000);
    ASSERT_TRUE(c.cruceta);
    EXPECT_EQ(c.cruceta->ancho, 100);
    EXPECT_EQ(c.cruceta->alto, 200);
    EXPECT_EQ(c.cruceta->largo, 3000);
    EXPECT_EQ(c.cruceta->herraje, 150);
    ASSERT_TRUE(c.conductor);
    EXPECT_EQ(c.conductor->diametro, 30);
    EXPECT_EQ(c.conductor->distancia, 250);
    EXPECT_EQ(c.conductor->largo, 4000);
    EXPECT_EQ(c.conductor->subconductores, 2);
    EXPECT_EQ(c.conductor->separacion, 400);
    ASSERT_EQ(c.anillos.size(), 2u);
    EXPECT_EQ(c.anillos[0].lado, campo::Anillo::Lado::linea);
    EXPECT_EQ(c.anillos[0].radio, 200);
    EXPECT_EQ(c.anillos[0].tubo, 40);
    EXPECT_EQ(c.anillos[0].altura, 120);
    EXPECT_EQ(c.anillos[1].lado, campo::Anillo::Lado::tierra);
    EXPECT_EQ(c.anillos[1].altura, campo::Anillo{}.altura);
}

TEST(Geometria, AShapeIsRefusedAtTheFirstKeyAtFaultInTheOrderOfItsMeasures) {
    // Each body is the one of a scene whose conductor a is at 1 kV; its first line is line 3.
    struct Caso {
        std::string cuerpo, mensaje;
    };
    const Caso casos[] = {
        {"forma = \"esfera\"\ncentro = [0, 0, 0]\nradio = 0\n", "5: escena.cuerpo.radio debe ser mayor que 0, no 0"},
        {"forma = \"esfera\"\ncentro = [0, 0, 0]\nradio = -2.5\n", "5: escena.cuerpo.radio debe ser mayor que 0, no -2.5"},
        {"forma = \"esfera\"\ncentro = [0, 0, 0]\nradio = inf\n", "5: escena.cuerpo.radio debe ser un numero finito"},
        {"forma = \"esfera\"\ncentro = [0, 0, 0]\n", "2: falta la clave escena.cuerpo.radio"},
        {"forma = \"esfera\"\nradio = -1\ncentro = [0, 0]\n", "5: escena.cuerpo.centro debe ser una lista de tres numeros [x, y, z] en mm"},
        {"forma = \"cilindro\"\nbase = [0, 0, 0]\neje = [0, 0, -0.0]\nradio = 1\n", "5: escena.cuerpo.eje no puede ser nulo"},
        {"forma = \"cilindro\"\nbase = [0, 0, 0]\neje = [0, 0, 0]\n", "5: escena.cuerpo.eje no puede ser nulo"},
        {"forma = \"cilindro\"\nbase = [0, 0]\neje = [0, 0, 0]\nradio = 1\n",
         "4: escena.cuerpo.base debe ser una lista de tres numeros [x, y, z] en mm"},
        {"forma = \"cilindro\"\nbase = [0, 0, 0]\neje = [0, 0, 1]\nradio = 0\n", "6: escena.cuerpo.radio debe ser mayor que 0, no 0"},
        {"forma = \"caja\"\nesquina = [0, 0, 0]\nlados = [1, 0, 2]\n", "5: escena.cuerpo.lados debe tener sus tres lados mayores que 0"},
        {"forma = \"caja\"\nesquina = [0, 0]\nlados = [1, 0, 2]\n",
         "4: escena.cuerpo.esquina debe ser una lista de tres numeros [x, y, z] en mm"},
        {"forma = \"caja\"\nlados = [-1, 1, 2]\nesquina = [0, 0, 0]\n", "4: escena.cuerpo.lados debe tener sus tres lados mayores que 0"},
        {"forma = \"toro\"\ncentro = [0, 0, 0]\neje = [0, 0, 1]\nradio_mayor = 30\nradio_menor = 40\n",
         "7: escena.cuerpo.radio_menor debe ser menor que radio_mayor (30), no 40"},
        {"forma = \"toro\"\ncentro = [0, 0, 0]\neje = [0, 0, 1]\nradio_menor = 30\nradio_mayor = 30\n",
         "6: escena.cuerpo.radio_menor debe ser menor que radio_mayor (30), no 30"},
        {"forma = \"toro\"\ncentro = [0, 0, 0]\neje = [0, 0, 1]\nradio_mayor = -1\nradio_menor = 40\n",
         "6: escena.cuerpo.radio_mayor debe ser mayor que 0, no -1"},
        {"forma = \"toro\"\ncentro = [0, 0, 0]\neje = [0, 0, 0]\nradio_menor = 3\n", "5: escena.cuerpo.eje no puede ser nulo"},
        {"forma = \"toro\"\ncentro = [0, 0, 0]\neje = [0, 0, 1]\nradio_mayor = 30\nradio_menor = 0\n",
         "7: escena.cuerpo.radio_menor debe ser mayor que 0, no 0"},
        {"forma = \"toro\"\ncentro = [0, 0, 0]\neje = [0, 0, 1]\nradio_mayor = 30\nradio_menor = \"x\"\n",
         "7: escena.cuerpo.radio_menor debe ser un numero, no un texto"},
        {"forma = \"toro\"\ncentro = [0, 0, 0]\neje = [0, 0, 1]\nradio_mayor = nan\nradio_menor = 3\n",
         "6: escena.cuerpo.radio_mayor debe ser un numero finito"},
    };
    for (const Caso& c : casos) {
        // The conductor is added after the body's own keys, so it does not shift the lines that
        // the messages name.
        const auto g = formatos::leer_geometria(
            "[escena]\n[[escena.cuerpo]]\n" + c.cuerpo + "conductor = \"a\"\n[escena.conductores]\na = { potencial_kv = 1 }\n", "g.toml");
        const auto* r = std::get_if<formatos::Rechazo>(&g);
        ASSERT_TRUE(r) << c.cuerpo;
        EXPECT_EQ(formatos::mensaje(*r), "g.toml:" + c.mensaje) << c.cuerpo;
    }
}

TEST(Geometria, ARefusalOfTheSolveNamesTheLinesOfTheBodiesItNames) {
    const Geometria g = leida(escena);
    struct Caso {
        std::string texto, mensaje;
    };
    const Caso casos[] = {
        {"el cuerpo 2 y el cuerpo 4, dielectricos, se solapan",
         "dir/g.toml:10: el cuerpo 2 (linea 10) y el cuerpo 4 (linea 21), dielectricos, se solapan"},
        {"el cuerpo 1 sale de la frontera", "dir/g.toml:4: el cuerpo 1 (linea 4) sale de la frontera"},
        {"la malla falla", "dir/g.toml: la malla falla"},
    };
    for (const Caso& c : casos) EXPECT_EQ(formatos::mensaje_del_campo(g, c.texto), c.mensaje);
}

TEST(Geometria, ARefusalOfTheSolveOfAStringNamesTheLineOfTheFirstKeyItNamesThatTheFileGives) {
    // casquete_diametro, espiga_diametro and the cross-arm are absent here, so that messages
    // naming them must fall on another key or on no line.
    const Geometria g = leida(
        "[cadena]\n"              // 1
        "aisladores = 3\n"        // 2
        "cabeza_diametro = 90\n"  // 3
        "[cadena.conductor]\n"    // 4
        "diametro = 30\n"         // 5
        "separacion = 20\n"       // 6
        "[[cadena.anillo]]\n"     // 7
        "radio = 150\n"           // 8
        "[[cadena.anillo]]\n"     // 9
        "radio = 250\n");         // 10
    struct Caso {
        std::string texto;
        // 0 stands for a message with no line, as when the cross-arm is named but the file has
        // none.
        int linea;
    };
    const Caso casos[] = {
        {"casquete_diametro y cabeza_diametro deben ser menores que diametro (254 mm)", 3},
        {"espiga_diametro debe ser menor que cabeza_diametro (90 mm)", 3},
        {"conductor.separacion debe ser mayor que conductor.diametro (30 mm)", 6},
        {"el conductor atraviesa el aislador 3", 4},
        {"el anillo 2 atraviesa el aislador 1", 9},
        {"el anillo 1 atraviesa el conductor", 7},
        {"la cruceta debe ser mas ancha que el herraje", 0},
    };
    for (const Caso& c : casos) {
        // The text must come back unchanged after the place, unlike that of a scene, whose bodies
        // get their lines written in.
        const std::string donde = c.linea ? "dir/g.toml:" + std::to_string(c.linea) + ": " : "dir/g.toml: ";
        EXPECT_EQ(formatos::mensaje_del_campo(g, c.texto), donde + c.texto);
    }
}

// The mesher names a string's bodies by their number in its scene: the refusal names them as
// the string does, at the line of the key or table they come from.
TEST(Geometria, TheSolvesRefusalOfAStringNamesItsPartsNotItsBodies) {
    // Small enough to count its bodies by hand: 1 to 5 and 6 to 10 are the discs, 11 and 12 the
    // line-end fitting, 13 and 14 the cross-arm's fitting and beam, 15 the ring. Within a disc the
    // second body is the head, the third the shed and the fourth the pin, so body 7 is the head of
    // insulator 2 and body 9 its pin.
    const Geometria g = leida(
        "[cadena]\n"              // 1
        "aisladores = 2\n"        // 2
        "frontera_mm = 900\n"     // 3
        "[cadena.cruceta]\n"      // 4
        "alto = 200\n"            // 5
        "[[cadena.anillo]]\n"     // 6
        "lado = \"tierra\"\n");   // 7
    struct Caso {
        std::string texto, mensaje;
    };
    // Two discs of five bodies each, the line-end fitting's two, the cross-arm's fitting and
    // beam, the ring.
    const Caso casos[] = {
        {"el cuerpo 15 y el cuerpo 14, de conductores distintos, se solapan",
         "dir/g.toml:6: el anillo 1 y la cruceta, de conductores distintos, se solapan"},
        {"el cuerpo 3 sale de la frontera: llega a 950 mm de su centro (0, 0, 10), y su radio (frontera_mm) es 900 mm",
         "dir/g.toml:3: el faldon del aislador 1 sale de la frontera: llega a 950 mm de su centro (0, 0, 10), y su radio "
         "(frontera_mm) es 900 mm"},
        {"el cuerpo 7 y el cuerpo 13, dielectricos, se solapan",
         "dir/g.toml:4: la cabeza del aislador 2 y el herraje de la cruceta, dielectricos, se solapan"},
        {"el cuerpo 9 mide 2 mm", "dir/g.toml: la espiga 2 mide 2 mm"},
        {"el cuerpo 99 y el cuerpo 12", "dir/g.toml: el cuerpo 99 y el herraje de linea"},
    };
    for (const Caso& c : casos) EXPECT_EQ(formatos::mensaje_del_campo(g, c.texto), c.mensaje);
}

}  // namespace

namespace {

TEST(Geometria, TheTowerTakesItsKeysOrItsDefaultsAndTheConductorItsLengthOnlyWhenGiven) {
    const std::string cabeza = "[cadena]\naisladores = 3\n[cadena.cruceta]\n[cadena.conductor]\n";
    const Geometria g = leida(cabeza + "[cadena.torre]\nancho = 1500\nfondo = 1800\ndistancia = 4000\naltura_cruceta = 22000\n");
    const auto& c = std::get<campo::CadenaDeDiscos>(g.modelo);
    ASSERT_TRUE(c.torre);
    EXPECT_EQ(c.torre->ancho, 1500);
    EXPECT_EQ(c.torre->fondo, 1800);
    EXPECT_EQ(c.torre->distancia, 4000);
    EXPECT_EQ(c.torre->altura_cruceta, 22000);
    ASSERT_TRUE(c.conductor);
    // The conductor's length has no default value: left out, it stays empty, so the model can tell
    // a given length from none.
    EXPECT_FALSE(c.conductor->largo);
    EXPECT_EQ(g.lineas_claves.at("torre.distancia"), 8);

    // largo must come before the tower's header, or it would be read as a key of the tower.
    const Geometria por_defecto = leida(cabeza + "largo = 9000\n[cadena.torre]\n");
    const auto& d = std::get<campo::CadenaDeDiscos>(por_defecto.modelo);
    ASSERT_TRUE(d.torre);
    const campo::Torre defecto;
    EXPECT_EQ(d.torre->ancho, defecto.ancho);
    EXPECT_EQ(d.torre->altura_cruceta, defecto.altura_cruceta);
    EXPECT_EQ(d.conductor->largo, 9000);
    EXPECT_FALSE(std::get<campo::CadenaDeDiscos>(leida("[cadena]\naisladores = 3\n").modelo).torre);
}

// Covers the refusals of the reader, for a bad value, an unknown key and a tower without a
// cross-arm, and then those raised when the scene is built from values the reader accepts.
TEST(Geometria, TheTowerSKeysAreRefusedAtTheirLines) {
    struct Caso {
        std::string torre, mensaje;
    };
    // The tower's table opens line 4, after the string's and the cross-arm's.
    const Caso casos[] = {
        {"ancho = 0\n", "dir/g.toml:5: cadena.torre.ancho debe ser mayor que 0, no 0"},
        {"fondo = -200\n", "dir/g.toml:5: cadena.torre.fondo debe ser mayor que 0, no -200"},
        {"ancho = 2000\ndistancia = -1\n", "dir/g.toml:6: cadena.torre.distancia debe ser mayor que 0, no -1"},
        {"altura_cruceta = \"alta\"\n", "dir/g.toml:5: cadena.torre.altura_cruceta debe ser un numero, no un texto"},
        {"altura = 25000\n", "dir/g.toml:5: clave desconocida: cadena.torre.altura"},
    };
    for (const Caso& c : casos) {
        const auto g = formatos::leer_geometria("[cadena]\naisladores = 3\n[cadena.cruceta]\n[cadena.torre]\n" + c.torre, "dir/g.toml");
        const auto* r = std::get_if<formatos::Rechazo>(&g);
        ASSERT_TRUE(r) << c.mensaje;
        EXPECT_EQ(formatos::mensaje(*r), c.mensaje);
    }
    const auto sin_cruceta = formatos::leer_geometria("[cadena]\naisladores = 3\n[cadena.torre]\n", "dir/g.toml");
    const auto* r = std::get_if<formatos::Rechazo>(&sin_cruceta);
    ASSERT_TRUE(r);
    EXPECT_EQ(formatos::mensaje(*r), "dir/g.toml:3: [cadena.torre] necesita [cadena.cruceta]: la cadena cuelga de la cruceta de la torre");

    // A tower the string reaches is refused at its table, a ground at its height's line.
    const Geometria g = leida("[cadena]\naisladores = 3\n[cadena.cruceta]\n[cadena.torre]\nancho = 900\naltura_cruceta = 600\n");
    const auto& discos = std::get<campo::CadenaDeDiscos>(g.modelo);
    for (const auto& [cambiar, linea] : {std::pair{0, 6}, std::pair{1, 4}}) {
        // A copy, so the change of one pass does not reach the next; g keeps the lines of the text
        // as read.
        campo::CadenaDeDiscos otra = discos;
        if (cambiar) otra.torre->distancia = 100;
        try {
            // Must throw: reaching the next line means that the geometry was accepted, which fails
            // the test.
            campo::escena_de(otra);
            ADD_FAILURE() << "sin rechazo";
        } catch (const campo::ErrorDeCampo& e) {
            // The text of the exception serves as both input and expected ending, so only the
            // place put before it is checked, not its wording.
            EXPECT_EQ(formatos::mensaje_del_campo(g, e.what()), "dir/g.toml:" + std::to_string(linea) + ": " + e.what());
        }
    }
}

TEST(Geometria, TheAirAndTheHighestVoltageTakeTheirKeysOrTheirDefaults) {
    // The two voltages stand before the first table header, because in TOML a key after a header
    // belongs to that table.
    const Geometria g = leida(
        "tension_linea_kv = 230\ntension_max_linea_kv = 252\n[aire]\naltitud_m = 1500\ntemperatura_c = -10\nrugosidad = 0.9\n"
        "rugosidad_conductor = 0.8\n[cadena]\naisladores = 3\n");
    // Kept between phases as given, unlike tension_linea_kv, which the string stores divided by
    // sqrt(3).
    EXPECT_EQ(g.tension_max_linea_kv, 252);
    EXPECT_EQ(g.aire.altitud_m, 1500);
    EXPECT_EQ(g.aire.temperatura_c, -10);
    EXPECT_EQ(g.aire.rugosidad, 0.9);
    EXPECT_EQ(g.aire.rugosidad_conductor, 0.8);
    const Geometria d = leida("[cadena]\naisladores = 3\n");
    const campo::Aire defecto;
    // Without the key there is no highest voltage at all, while the air takes the values of a
    // default campo::Aire.
    EXPECT_FALSE(d.tension_max_linea_kv);
    EXPECT_EQ(d.aire.altitud_m, defecto.altitud_m);
    EXPECT_EQ(d.aire.temperatura_c, defecto.temperatura_c);
    EXPECT_EQ(d.aire.rugosidad, defecto.rugosidad);
    EXPECT_EQ(d.aire.rugosidad_conductor, defecto.rugosidad_conductor);
    // A scene has air too.
    EXPECT_EQ(leida("[aire]\naltitud_m = 800\n" + escena).aire.altitud_m, 800);
}

TEST(Geometria, TheAirAndTheHighestVoltageAreRefusedAtTheirLines) {
    struct Caso {
        std::string texto, mensaje;
    };
    const std::string cadena = "[cadena]\naisladores = 3\n";
    // The table or key under test opens each text, so its lines are 1 or 2 whatever follows. The
    // highest voltage is compared with the line voltage between phases, 220 against 230 kV, with
    // no conversion. In the last row the value itself is acceptable, and it is refused because the
    // geometry is a scene.
    const Caso casos[] = {
        {"[aire]\naltitud_m = 7000\n" + cadena, "dir/g.toml:2: aire.altitud_m debe estar entre -500 y 6000 m, no 7000"},
        {"[aire]\ntemperatura_c = -80\n" + cadena, "dir/g.toml:2: aire.temperatura_c debe estar entre -60 y 60 grados, no -80"},
        {"[aire]\nrugosidad = 0\n" + cadena, "dir/g.toml:2: aire.rugosidad debe ser mayor que 0 y a lo sumo 1, no 0"},
        {"[aire]\nrugosidad_conductor = 1.2\n" + cadena,
         "dir/g.toml:2: aire.rugosidad_conductor debe ser mayor que 0 y a lo sumo 1, no 1.2"},
        {"[aire]\npresion = 90\n" + cadena, "dir/g.toml:2: clave desconocida: aire.presion"},
        {"[aire]\naltitud_m = \"alta\"\n" + cadena, "dir/g.toml:2: aire.altitud_m debe ser un numero, no un texto"},
        {"tension_linea_kv = 230\ntension_max_linea_kv = 220\n" + cadena,
         "dir/g.toml:2: tension_max_linea_kv (220 kV) no puede ser menor que la tension entre fases (230 kV)"},
        {"tension_max_linea_kv = -1\n" + cadena, "dir/g.toml:1: tension_max_linea_kv debe ser mayor que 0 kV, no -1"},
        {"tension_max_linea_kv = 245\n" + escena,
         "dir/g.toml:1: tension_max_linea_kv es de una cadena: en una escena cada conductor da su potencial_kv"},
    };
    for (const Caso& c : casos) {
        // Calls the reader directly, since leida would report the expected refusal as a failure.
        const auto g = formatos::leer_geometria(c.texto, "dir/g.toml");
        const auto* r = std::get_if<formatos::Rechazo>(&g);
        ASSERT_TRUE(r) << c.mensaje;
        EXPECT_EQ(formatos::mensaje(*r), c.mensaje);
    }
}

}  // namespace
