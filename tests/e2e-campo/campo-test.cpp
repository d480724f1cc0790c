// Whole runs of plovek-campo: its statuses and refusals (file, line and key), the exact text and
// JSON of a small scene against each other and against the relations of its Maxwell matrix, the
// files it makes written whole, and a string's network written as a case that plovek-estudio
// solves to the share the field gave.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/child.h"

namespace {

using testing_support::ChildResult;
using testing_support::TempDir;

// Runs one program as a child with the temporary directory and hands back its status and captured
// output. The tests pass bare file names such as g.toml, the same ones they gave to dir.write, so
// the names only resolve if the child works inside that directory. The limit of 120 s bounds a
// solve that does not end.
ChildResult ejecutar(const TempDir& dir, const char* programa, const std::vector<std::string>& argumentos) {
    testing_support::ChildOptions opciones;
    opciones.executable = programa;
    opciones.arguments = argumentos;
    opciones.time_limit = std::chrono::seconds(120);
    return testing_support::run_child(dir, opciones);
}

// Short form for the program under test. The path of the executable is a macro set at build time,
// as is that of plovek-estudio further down.
ChildResult campo(const TempDir& dir, const std::vector<std::string>& argumentos) {
    return ejecutar(dir, PLOVEK_CAMPO_EXE, argumentos);
}

// Reads the bytes as they are, so that whole files can be compared for equality. A file that
// cannot be opened gives an empty string and no error here: it shows up as a failed comparison in
// the caller.
std::string leer(const std::string& nombre) {
    std::ifstream in(nombre, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The names in the directory, but the captured outputs.
std::vector<std::string> archivos(const TempDir& dir) {
    std::vector<std::string> v;
    // The iteration order of a directory is unspecified, hence the sort below: callers compare the
    // result with a literal list in alphabetical order. Since the comparison is exact, a leftover
    // temporary file or an unexpected output makes it fail.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        const std::string n = e.path().filename().string();
        if (n != ".stdout" && n != ".stderr") v.push_back(n);
    }
    std::sort(v.begin(), v.end());
    return v;
}

// Formats a number as the text output prints it, for expected texts that are compared byte by
// byte. The format must take exactly one double.
std::string con_formato(const char* formato, double x) {
    char s[64];
    std::snprintf(s, sizeof s, formato, x);
    std::string t = s;
    // Drops the sign of a value that rounds to zero. With "%.4f", -0.00003 is printed as
    // "-0.0000", which holds nothing but '-', '0' and '.', and becomes "0.0000"; -0.0002 keeps its
    // sign because of the 2. The charge of a floating conductor, zero but for rounding, needs
    // this.
    if (t.starts_with('-') && t.find_first_not_of("-0.") == std::string::npos) t.erase(0, 1);
    return t;
}

// Pads on the left to a column width, counted in bytes. A longer string is returned uncut, as
// printf does with a field width, so an oversized value shifts the rest of its row.
std::string a_la_derecha(const std::string& s, std::size_t ancho) {
    return s.size() < ancho ? std::string(ancho - s.size(), ' ') + s : s;
}

std::string a_la_izquierda(const std::string& s, std::size_t ancho) {
    return s.size() < ancho ? s + std::string(ancho - s.size(), ' ') : s;
}

// A driven sphere and a floating one, 3 radii apart, in a boundary 30 radii away.
const std::string dos_esferas =
    "titulo = \"Dos esferas\"\n"
    "[escena]\n"
    "frontera_mm = 30000\n"
    "[[escena.cuerpo]]\n"
    "forma = \"esfera\"\ncentro = [0, 0, 0]\nradio = 1000\nconductor = \"a\"\nparte = \"cara\"\n"
    "[[escena.cuerpo]]\n"
    "forma = \"esfera\"\ncentro = [3000, 0, 0]\nradio = 1000\nconductor = \"b\"\n"
    "[escena.conductores]\n"
    "a = { potencial_kv = 2 }\n"
    "b = \"flotante\"\n";

// Each case writes its geometry as g.toml, runs the program on it and compares status, standard
// error and directory exactly. The geometries are joined from fragments, so the line numbers in
// the messages depend on the number of lines in each fragment: adding a line to one shifts the
// numbers expected in the cases that use it.
TEST(Campo, RefusalsNameTheFileTheLineAndTheKey) {
    const std::string conductor =
        "[escena]\n[[escena.cuerpo]]\nforma = \"esfera\"\ncentro = [0, 0, 0]\nradio = 10\nconductor = \"a\"\n";
    const std::string potencial = "[escena.conductores]\na = { potencial_kv = 1 }\n";
    const std::string disco =
        "casquete_diametro = 120\ncasquete_alto = 50\ncabeza_diametro = 80\ncabeza_alto = 40\nfaldon_espesor = 6\n"
        "vastago_diametro = 16\nholgura = 2\n";
    // The expected status is 1 when the geometry is at fault and 2 when the command line is. The
    // error is kept without the "plovek-campo: " prefix, which the loop adds.
    struct Caso {
        std::string geometria;
        std::vector<std::string> opciones;
        int estado;
        std::string error;
    };
    // Ends the refusals that the arguments alone decide. The two that depend on what the geometry
    // holds, --kv and --caso given for a scene, start with g.toml instead and come without the
    // usage lines.
    const std::string uso = "Uso: plovek-campo GEOMETRIA.toml [OPCIONES]\nPara mas informacion: plovek-campo --help\n";
    // In the overlap case the sphere spans x from 30 to 50 and the box from 35 to 55, so they
    // meet, while body 1, of radius 10 at the origin, touches neither. The case of c.toml and
    // ./c.toml shows two things: the paths are compared by the file they name, not by their
    // spelling, and this check comes before the one that refuses --caso for a scene, which would
    // apply as well.
    const Caso casos[] = {
        {conductor + "colr = 3\n" + potencial, {}, 1, "g.toml:7: clave desconocida: escena.cuerpo.colr\n"},
        {"[escena]\n[[escena.cuerpo]]\nforma = \"esfera\"\ncentro = [0, 0, 0]\nradio = \"diez\"\nconductor = \"a\"\n" + potencial,
         {},
         1,
         "g.toml:5: escena.cuerpo.radio debe ser un numero, no un texto\n"},
        {"[escena]\n[[escena.cuerpo]]\nforma = \"cono\"\ncentro = [0, 0, 0]\nradio = 10\nconductor = \"a\"\n" + potencial,
         {},
         1,
         "g.toml:3: escena.cuerpo.forma debe ser \"esfera\", \"cilindro\", \"caja\" o \"toro\", no \"cono\"\n"},
        {"[escena]\n[[escena.cuerpo]]\nforma = \"esfera\"\ncentro = [0, 0]\nradio = 10\nconductor = \"a\"\n" + potencial,
         {},
         1,
         "g.toml:4: escena.cuerpo.centro debe ser una lista de tres numeros [x, y, z] en mm\n"},
        {conductor + "[escena.conductores]\na = 1\n",
         {},
         1,
         "g.toml:8: escena.conductores.a debe ser { potencial_kv = U } o \"flotante\", no un numero\n"},
        {conductor, {}, 1, "g.toml:1: falta la clave escena.conductores\n"},
        {conductor + potencial + "tierra = \"flotante\"\n",
         {},
         1,
         "g.toml:9: escena.conductores.tierra: tierra es la frontera, a 0 kV: no se le da potencial\n"},
        {"tension_kv = 10\n[cadena]\naisladores = 0\n", {}, 1, "g.toml:3: cadena.aisladores debe ser de 1 a 100, no 0\n"},
        {"[cadena]\naisladores = 3\n" + disco + "[[cadena.anillo]]\nlado = \"arriba\"\nradio = 100\ntubo = 20\n",
         {},
         1,
         "g.toml:11: cadena.anillo.lado debe ser \"linea\" o \"tierra\", no \"arriba\"\n"},
        {"titulo = 3\n", {}, 1, "g.toml:1: titulo debe ser un texto, no un numero\n"},
        {"x = [1,\n", {}, 1, "g.toml:1: no es una geometria TOML valida: el archivo termina dentro de una lista\n"},
        {"", {}, 1, "g.toml: falta la tabla [escena] o [cadena]\n"},
        // Overlapping bodies, found by the solve, named with their lines.
        {conductor +
             "[[escena.cuerpo]]\nforma = \"esfera\"\ncentro = [40, 0, 0]\nradio = 10\ner = 3\n"
             "[[escena.cuerpo]]\nforma = \"caja\"\nesquina = [35, -5, -5]\nlados = [20, 10, 10]\ner = 2\n" +
             potencial,
         {"--malla", "gruesa"},
         1,
         "g.toml:7: el cuerpo 2 (linea 7) y el cuerpo 3 (linea 12), dielectricos, se solapan\n"},
        // A string that does not build, refused at the line of the key at fault.
        {"[cadena]\naisladores = 3\ncasquete_diametro = 300\n",
         {},
         1,
         "g.toml:3: casquete_diametro y cabeza_diametro deben ser menores que diametro (254 mm)\n"},
        // An option that does not apply to a scene is a misuse.
        {conductor + potencial,
         {"--kv", "10"},
         2,
         "g.toml: --kv: la tension es de una cadena; en una escena cada conductor da su potencial_kv\n"},
        {conductor + potencial,
         {"--caso", "red.toml"},
         2,
         "g.toml: --caso: la red de capacitancias es de una cadena, y la geometria es una escena\n"},
        {conductor + potencial,
         {"--caso", "c.toml", "--svg", "./c.toml"},
         2,
         "--svg: --caso y --svg nombran el mismo archivo ./c.toml\n" + uso},
        {conductor + potencial, {"--kv", "10", "--kv-linea", "20"}, 2, "--kv-linea: --kv y --kv-linea no pueden darse a la vez\n" + uso},
        {conductor + potencial, {"--malla", "fina", "--malla", "gruesa"}, 2, "--malla: se da mas de una vez\n" + uso},
        {conductor + potencial, {"--campo", "f.txt"}, 2, "--campo: el archivo termina en .msh o .vtu, no \"f.txt\"\n" + uso},
        {conductor + potencial, {"--svg", "g.toml"}, 2, "--svg: g.toml es la geometria que se lee\n" + uso},
        {conductor + potencial, {"--tamano", "3"}, 2, "--tamano: opcion desconocida\n" + uso},
        {conductor + potencial, {"--error-max", "0"}, 2, "--error-max: espera un porcentaje mayor que 0 y hasta 100, no \"0\"\n" + uso},
        {conductor + potencial, {"--error-max", "101"}, 2, "--error-max: espera un porcentaje mayor que 0 y hasta 100, no \"101\"\n" + uso},
        {conductor + potencial, {"--error-max", "nan"}, 2, "--error-max: espera un porcentaje mayor que 0 y hasta 100, no \"nan\"\n" + uso},
        {conductor + potencial, {"--error-max", "0,5"}, 2, "--error-max: espera un porcentaje mayor que 0 y hasta 100, no \"0,5\"\n" + uso},
        {conductor + potencial, {"--tiempo-max", "-1"}, 2, "--tiempo-max: espera un tiempo positivo en segundos, no \"-1\"\n" + uso},
        {conductor + potencial, {"--tiempo-max", "inf"}, 2, "--tiempo-max: espera un tiempo positivo en segundos, no \"inf\"\n" + uso},
        {conductor + potencial, {"--tiempo-max", "10s"}, 2, "--tiempo-max: espera un tiempo positivo en segundos, no \"10s\"\n" + uso},
        {conductor + potencial, {"otra.toml"}, 2, "GEOMETRIA: se da una sola geometria, no 2\n" + uso},
        {conductor + potencial, {"--limite-campo", "0"}, 2, "--limite-campo: espera un campo positivo en kV/cm, no \"0\"\n" + uso},
        {conductor + potencial, {"--limite-campo", "inf"}, 2, "--limite-campo: espera un campo positivo en kV/cm, no \"inf\"\n" + uso},
        {conductor + potencial, {"--margen", "-1"}, 2, "--margen: espera un margen positivo, no \"-1\"\n" + uso},
    };
    for (const Caso& c : casos) {
        // A new directory for each case, so that the listing below sees what this run left and
        // nothing from the cases before it.
        TempDir dir;
        dir.write("g.toml", c.geometria);
        std::vector<std::string> argumentos{"g.toml"};
        argumentos.insert(argumentos.end(), c.opciones.begin(), c.opciones.end());
        const auto r = campo(dir, argumentos);
        EXPECT_EQ(r.status, c.estado) << c.geometria;
        EXPECT_EQ(r.err, "plovek-campo: " + c.error) << c.geometria;
        EXPECT_EQ(r.out, "") << c.geometria;
        // Only the input remains: a refused run creates neither the files its options name, such
        // as red.toml or c.toml, nor a temporary one.
        EXPECT_EQ(archivos(dir), std::vector<std::string>{"g.toml"}) << c.geometria;
    }
    // Nothing is written into this directory, so the geometry does not exist. That counts as a
    // fault of the input, with status 1 and no usage lines, and as there is no text to point at,
    // the message carries no line number.
    TempDir dir;
    const auto r = campo(dir, {"no-hay.toml"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "plovek-campo: no-hay.toml: no se puede leer: no existe\n");
}

// Both runs name a geometry that does not exist, which by itself ends with status 1. One option
// comes first and the other last, so its position among the arguments makes no difference, and the
// answer goes to standard output with nothing on standard error.
TEST(Campo, HelpAndVersionEndTheRunWhateverElseIsGiven) {
    TempDir dir;
    const auto v = campo(dir, {"--version", "no-hay.toml", "--malla", "x"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, "plovek-campo (PLOVEK) 1.0\n");
    EXPECT_EQ(v.err, "");
    const auto h = campo(dir, {"no-hay.toml", "--help"});
    EXPECT_EQ(h.status, 0);
    EXPECT_TRUE(h.out.starts_with("Uso: plovek-campo GEOMETRIA.toml [OPCIONES]\n\n")) << h.out;
    EXPECT_NE(h.out.find("\n  --kv-linea KV     tension entre fases en kV, dividida por la raiz de 3\n"), std::string::npos) << h.out;
    EXPECT_EQ(h.err, "");
}

// Runs the same scene twice, first with --json and then as text, and builds the expected text from
// the numbers of the JSON. This works because both runs get the same mesh options and so solve the
// same problem; an option changed in one must be changed in the other.
TEST(Campo, TheTextOfASceneShowsWhatItsJsonHolds) {
    TempDir dir;
    dir.write("dos.toml", dos_esferas);
    const auto j = campo(dir, {"dos.toml", "--malla", "gruesa", "--error-max", "5", "--json"});
    ASSERT_EQ(j.status, 0) << j.err;
    EXPECT_EQ(j.err, "");
    ASSERT_TRUE(j.out.ends_with("}\n"));
    // The ordered type keeps the keys as the program wrote them. The plain json type sorts them by
    // name, and the check of their order below would then say nothing about the output.
    const auto o = nlohmann::ordered_json::parse(j.out);
    std::vector<std::string> claves;
    for (const auto& [clave, valor] : o.items()) claves.push_back(clave);
    EXPECT_EQ(claves, (std::vector<std::string>{"titulo", "conductores", "maxwell_pF", "potencial_kv", "carga_nC", "campo_max_kv_cm",
                                                "campo_max_donde_mm", "campo_a", "partes", "corona", "malla", "error_estimado"}));
    EXPECT_EQ(o["campo_a"], "cresta");
    // Rows and columns of the matrix follow this order, so index 0 is a and index 1 is b in the
    // reads below.
    EXPECT_EQ(o["conductores"], (nlohmann::json{"a", "b"}));
    EXPECT_EQ(o["malla"]["orden"], 2);
    // The floating sphere takes the potential of zero charge, -c12 / c22 of the driven one's,
    // and the charges are the matrix times the potentials.
    const auto& c = o["maxwell_pF"];
    // Worked with the image series values quoted below, and c22 equal to c11 for equal spheres:
    // the floating sphere takes 2 * 43.29 / 127.54, about 0.68 kV. The charge of the driven one is
    // then 127.54 * 2 - 43.29 * 0.68, about 226 nC. No factor is needed, as pF times kV gives nC.
    const double c11 = c[0][0], c12 = c[0][1], c21 = c[1][0], c22 = c[1][1];
    const double va = o["potencial_kv"]["a"], vb = o["potencial_kv"]["b"];
    EXPECT_EQ(va, 2.0);
    EXPECT_NEAR(vb, -2 * c21 / c22, 1e-9);
    EXPECT_NEAR(o["carga_nC"]["a"].get<double>(), c11 * va + c12 * vb, 1e-6);
    EXPECT_NEAR(o["carga_nC"]["b"].get<double>(), 0, 1e-6);
    // The image series (a = 1 m, d = 3 m): c11 = 127.54 pF, c12 = -43.29 pF; a coarse mesh of
    // elements of order 2 comes within some percent.
    EXPECT_NEAR(c11, 127.54, 0.06 * 127.54);
    EXPECT_NEAR(c12, -43.29, 0.06 * 43.29);
    // Symmetry is held to a relative 1e-9, while the values themselves get 6 percent, about 7.7 pF
    // on c11: the coarse mesh excuses an error in the size of a coefficient but not a difference
    // between the two that mirror each other.
    EXPECT_NEAR(c12, c21, 1e-9 * std::abs(c12));

    // The estimate of the starting mesh meets the bound: the result is that mesh's.
    const auto& error = o["error_estimado"];
    std::vector<std::string> del_error;
    for (const auto& [clave, valor] : error.items()) del_error.push_back(clave);
    EXPECT_EQ(del_error, (std::vector<std::string>{"capacidades_pct", "campo_pct", "metodo", "alcanzado"}));
    // The bound given was 5 percent, so the flag and the number have to agree: reached, and an
    // estimate of at most 5.
    EXPECT_EQ(error["alcanzado"], true);
    EXPECT_LE(error["capacidades_pct"].get<double>(), 5);

    const auto t = campo(dir, {"dos.toml", "--malla", "gruesa", "--error-max", "5"});
    ASSERT_EQ(t.status, 0) << t.err;
    EXPECT_EQ(t.err, "");
    const auto f4 = [](double x) { return con_formato("%.4f", x); };
    const auto f6 = [](double x) { return con_formato("%.6f", x); };
    // Prints a point as three coordinates with one decimal. The parameter is the plain json type,
    // so an element of the ordered document is converted to a temporary for the call.
    const auto donde = [](const nlohmann::json& p) {
        return con_formato("%.1f", p[0]) + ", " + con_formato("%.1f", p[1]) + ", " + con_formato("%.1f", p[2]);
    };
    // The whole expected output is built in one string, in the order in which the program prints
    // it, and compared once at the end. Spacing matters: a column widened in the program needs the
    // same change here and in the header rows.
    std::string esperado =
        "Escena:                     Dos esferas\n"
        "Conductores:                2, y tierra: la frontera, a 0 kV\n"
        "Malla:                      gruesa, orden 2: " +
        std::to_string(o["malla"]["nodos"].get<int>()) + " nodos, " + std::to_string(o["malla"]["elementos"].get<int>()) +
        " elementos\n"
        "Error estimado:             capacidades " + con_formato("%.3f", error["capacidades_pct"]) + " %, campos " +
        con_formato("%.2f", error["campo_pct"]) + " %\n"
        "                            (" + error["metodo"].get<std::string>() + ")\n"
        "\n"
        "Capacitancias de Maxwell (pF):\n"
        "                         a               b\n"
        " a          " + a_la_derecha(f4(c11), 14) + "  " + a_la_derecha(f4(c12), 14) + "\n" +
        " b          " + a_la_derecha(f4(c21), 14) + "  " + a_la_derecha(f4(c22), 14) + "\n" +
        "\n"
        "Potenciales y campos a la cresta; el campo, en el aire:\n"
        " conductor      potencial kV        carga nC  campo max kV/cm  donde x, y, z (mm)\n";
    // The rows follow the order of the conductors. The mark of a floating conductor takes two
    // characters, " *" or two spaces, so the numbers stay aligned either way. The charge of b is
    // where a value such as -0.000000 can turn up, and con_formato removes its sign.
    for (const std::string n : {"a", "b"}) {
        esperado += " " + a_la_izquierda(n, 9) + (n == "b" ? " *" : "  ") + "  " + a_la_derecha(f6(o["potencial_kv"][n]), 14) +
                    "  " + a_la_derecha(f6(o["carga_nC"][n]), 14) + "  " + a_la_derecha(f4(o["campo_max_kv_cm"][n]), 15) +
                    "  " + donde(o["campo_max_donde_mm"][n]) + "\n";
    }
    // The sphere lies in air alone, so its row stops after the air columns and the dielectric ones
    // stay blank. Its JSON object lacks the two dielectric keys for the same reason: six keys,
    // against the eight of a cap in the string test.
    const auto& cara = o["partes"]["cara"];
    esperado +=
        "* flotante: su carga neta es 0, y su potencial el que la anula\n"
        "\n"
        " parte  conductor       aire kV/cm  donde x, y, z (mm)        dielectrico  donde x, y, z (mm)\n"
        " cara   a          " + a_la_derecha(f4(cara["kv_cm"]), 15) + "  " + donde(cara["donde_mm"]) + "\n";
    // The corona margin of the part, a sphere of 100 cm at sea level and 20 degrees: Peek's
    // onset 27.2 (1 + 0.54 / sqrt(100)) kV/cm over its field at the scene's potentials.
    const double inicio = 27.2 * (1 + 0.54 / 10), margen = inicio / cara["kv_cm"].get<double>();
    // In numbers, sqrt(100) is 10 and the onset is 27.2 * 1.054 = 28.6688 kV/cm. Relative density
    // and roughness are both 1 here, so neither changes it. The radius enters in cm, although the
    // geometry and the table give it in mm.
    EXPECT_NEAR(cara["corona"]["inicio_kv_cm"].get<double>(), inicio, 1e-12);
    EXPECT_NEAR(cara["margen"].get<double>(), margen, 1e-12);
    EXPECT_EQ(cara["corona"]["campo_kv_cm"], cara["kv_cm"]);
    const std::string m = con_formato("%.3f", margen);
    esperado +=
        "\n"
        "Margen de corona a los potenciales de la escena (campos a la cresta):\n"
        " aire a 0 m y 20.0 grados: densidad relativa 1.0000; rugosidad 1.00, del conductor 0.85\n"
        " parte  ley          radio mm     m  campo kV/cm  inicio kV/cm    margen\n"
        " cara   esfera         1000.0  1.00  " +
        a_la_derecha(f4(cara["kv_cm"]), 11) + "  " + a_la_derecha(f4(inicio), 12) + "  " + a_la_derecha(m, 8) +
        "\n"
        "Margen minimo:              " +
        m + ", en cara\n";
    // One comparison covers the text from its first line to its last, so a line added, dropped or
    // moved in the output fails here.
    EXPECT_EQ(t.out, esperado);
    const auto& corona = o["corona"];
    std::vector<std::string> de_corona;
    for (const auto& [clave, valor] : corona.items()) de_corona.push_back(clave);
    EXPECT_EQ(de_corona, (std::vector<std::string>{"densidad_relativa", "altitud_m", "temperatura_c", "rugosidad", "rugosidad_conductor",
                                                   "margen_pedido", "margen_min", "bajo_el_margen", "campo_a"}));
    // With a single part the minimum is that part's margin, the same double. The list of parts
    // below the margin is written even when it is empty, as [] and not left out.
    EXPECT_EQ(corona["margen_min"], cara["margen"]);
    EXPECT_EQ(corona["bajo_el_margen"], nlohmann::json::array());
    // A part in air alone has no field in a dielectric.
    EXPECT_EQ(cara.size(), 6u);
    EXPECT_EQ(cara["campo_a"], "cresta");
    // The part is the whole surface of sphere a: its field is that conductor's.
    EXPECT_EQ(cara["kv_cm"], o["campo_max_kv_cm"]["a"]);
}

// A bound of the error that the time allowed does not reach: the run gives its last result,
// saying so in its estimate and on standard error, with status 0; one that the starting mesh
// reaches needs no warning.
TEST(Campo, ABoundOfTheErrorThatTheTimeDoesNotReachIsWarnedOf) {
    // Four settings on one small sphere: a bound out of reach in the time given, no bound, a bound
    // that needs refinement, and the text outputs of the first and the third. The scene is
    // axisymmetric, which keeps the repeated solves small.
    TempDir dir;
    dir.write("bola.toml",
              "[escena]\naxisimetrica = true\nfrontera_mm = 200\n[[escena.cuerpo]]\nforma = \"esfera\"\ncentro = [0, 0, 0]\n"
              "radio = 100\nconductor = \"a\"\n[escena.conductores]\na = { potencial_kv = 1 }\n");
    // A microsecond is over before the first solve ends, so the run stops on its starting mesh,
    // whose refinement is 1, however fast the machine. The message prints the limit as 1e-06, not
    // as it was typed.
    const auto r = campo(dir, {"bola.toml", "--malla", "gruesa", "--error-max", "0.0001", "--tiempo-max", "0.000001", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.starts_with("plovek-campo: aviso: el tiempo maximo de 1e-06 s llega antes que el error pedido: se da la "
                                  "malla de refinamiento 1, con un error estimado de "))
        << r.err;
    EXPECT_TRUE(r.err.ends_with(" % en las capacidades (se pide 0.0001 %)\n")) << r.err;
    // The JSON stays valid on standard output although there is a warning, because the warning
    // goes to standard error. The flag is false and the estimate really lies above the bound that
    // was asked for.
    const auto error = nlohmann::json::parse(r.out)["error_estimado"];
    EXPECT_EQ(error["alcanzado"], false);
    EXPECT_GT(error["capacidades_pct"].get<double>(), 0.0001);

    const auto t = campo(dir, {"bola.toml", "--malla", "gruesa", "--error-max", "0.0001", "--tiempo-max", "0.000001"});
    ASSERT_EQ(t.status, 0) << t.err;
    // The text run gives the same warning byte for byte, with the estimate in it, so two solves of
    // the same geometry have to give the same number.
    EXPECT_EQ(t.err, r.err);
    EXPECT_NE(t.out.find("\nError estimado:             capacidades "), std::string::npos) << t.out;
    EXPECT_NE(t.out.find(" %, sin alcanzar el pedido\n"), std::string::npos) << t.out;

    // Without --error-max the default bound applies, and the starting mesh meets it. The key
    // refinamiento is absent then, not written as 1, so a reader of the JSON must test for it
    // first.
    const auto a = campo(dir, {"bola.toml", "--malla", "gruesa", "--json"});
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.err, "");
    const auto o = nlohmann::json::parse(a.out);
    EXPECT_EQ(o["error_estimado"]["alcanzado"], true);
    EXPECT_FALSE(o["malla"].contains("refinamiento")) << o["malla"];

    // A bound that the starting mesh misses is met on a refined mesh, which the outputs name.
    const auto f = campo(dir, {"bola.toml", "--malla", "gruesa", "--error-max", "0.001", "--json"});
    // The bound is ten times looser than the one above and no time limit is given, so the program
    // has room to refine. Standard error stays empty, since a bound that is met calls for no
    // warning.
    ASSERT_EQ(f.status, 0) << f.err;
    EXPECT_EQ(f.err, "");
    const auto fina = nlohmann::json::parse(f.out);
    EXPECT_EQ(fina["error_estimado"]["alcanzado"], true);
    EXPECT_LE(fina["error_estimado"]["capacidades_pct"].get<double>(), 0.001);
    // A refined mesh shows in two ways that must agree: a factor above 1, and more nodes than the
    // starting mesh of the run before.
    EXPECT_GT(fina["malla"]["refinamiento"].get<double>(), 1);
    EXPECT_GT(fina["malla"]["nodos"].get<int>(), o["malla"]["nodos"].get<int>());
    const auto ft = campo(dir, {"bola.toml", "--malla", "gruesa", "--error-max", "0.001"});
    ASSERT_EQ(ft.status, 0) << ft.err;
    // The text gives the factor with three significant digits, so the JSON value goes through the
    // same format before it is searched for.
    EXPECT_NE(ft.out.find("\nMalla:                      gruesa refinada x" + con_formato("%.3g", fina["malla"]["refinamiento"]) +
                          ", orden 2: " + std::to_string(fina["malla"]["nodos"].get<int>()) + " nodos"),
              std::string::npos)
        << ft.out;
}

// Writes the three kinds of output over files that already exist, checks the head and the tail of
// each against the mesh counts in the JSON, and then makes a solve fail with the same names given,
// to see that the good files survive.
TEST(Campo, TheFilesOfTheFieldAreWrittenWholeOrNotAtAll) {
    TempDir dir;
    dir.write("dos.toml", dos_esferas);
    // The files hold old text beforehand, so the checks on how each one starts show that it was
    // replaced, not appended to.
    for (const std::string nombre : {"c.msh", "c.vtu", "s.svg"}) dir.write(nombre, "antes\n");
    const auto r =
        campo(dir, {"dos.toml", "--malla", "gruesa", "--orden", "1", "--error-max", "20", "--campo", "c.msh", "--svg", "s.svg", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The counts come from the JSON of the run that writes the .msh file. They also serve for the
    // .vtu file below, because that run repeats the mesh options and so gets the same mesh.
    const auto malla = nlohmann::json::parse(r.out)["malla"];
    const std::string nodos = std::to_string(malla["nodos"].get<int>()), elementos = std::to_string(malla["elementos"].get<int>());
    const std::string msh = leer(dir.file("c.msh")), svg = leer(dir.file("s.svg"));
    EXPECT_TRUE(msh.starts_with("$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\n" + nodos + "\n")) << msh.substr(0, 80);
    EXPECT_NE(msh.find("\n$Elements\n" + elementos + "\n"), std::string::npos);
    // The end is checked as well as the start, since a file cut short would still begin correctly.
    // The size test in the message keeps the unsigned subtraction from wrapping round when the
    // file has 80 bytes or fewer.
    EXPECT_TRUE(msh.ends_with("\n")) << msh.substr(msh.size() > 80 ? msh.size() - 80 : 0);
    EXPECT_TRUE(svg.starts_with("<svg") || svg.starts_with("<?xml")) << svg.substr(0, 80);
    EXPECT_TRUE(svg.ends_with("</svg>\n")) << svg.substr(svg.size() > 80 ? svg.size() - 80 : 0);
    // Only the extension of the name given to --campo changes, and it selects the format. The
    // counts then have to appear as the points and cells of the single piece.
    const auto v = campo(dir, {"dos.toml", "--malla", "gruesa", "--orden", "1", "--error-max", "20", "--campo", "c.vtu"});
    ASSERT_EQ(v.status, 0) << v.err;
    const std::string vtu = leer(dir.file("c.vtu"));
    EXPECT_TRUE(vtu.starts_with("<?xml") || vtu.starts_with("<VTKFile")) << vtu.substr(0, 80);
    EXPECT_NE(vtu.find("<Piece NumberOfPoints=\"" + nodos + "\" NumberOfCells=\"" + elementos + "\">"), std::string::npos);
    EXPECT_TRUE(vtu.ends_with("</VTKFile>\n")) << vtu.substr(vtu.size() > 80 ? vtu.size() - 80 : 0);

    // A solve that fails leaves the files as they were, without a temporary file beside them.
    dir.write("mal.toml",
              "[escena]\n[[escena.cuerpo]]\nforma = \"esfera\"\ncentro = [0, 0, 0]\nradio = 10\nconductor = \"a\"\n"
              "[[escena.cuerpo]]\nforma = \"esfera\"\ncentro = [5, 0, 0]\nradio = 10\nconductor = \"b\"\n"
              "[escena.conductores]\na = { potencial_kv = 1 }\nb = { potencial_kv = 2 }\n");
    // Two spheres of radius 10 with their centres 5 apart overlap, and they belong to different
    // conductors at different potentials. The message is placed at the line of the first body and
    // names the lines of both, 2 and 7.
    const auto m = campo(dir, {"mal.toml", "--malla", "gruesa", "--campo", "c.msh", "--svg", "s.svg"});
    EXPECT_EQ(m.status, 1);
    EXPECT_EQ(m.err, "plovek-campo: mal.toml:2: el cuerpo 1 (linea 2) y el cuerpo 2 (linea 7), de conductores distintos, se solapan\n");
    // The contents are compared with what was read after the successful run. The listing that
    // follows would show a temporary file, because it names the five files that belong there and
    // no other.
    EXPECT_EQ(leer(dir.file("c.msh")), msh);
    EXPECT_EQ(leer(dir.file("s.svg")), svg);
    EXPECT_EQ(archivos(dir), (std::vector<std::string>{"c.msh", "c.vtu", "dos.toml", "mal.toml", "s.svg"}));
}

// Three discs of the defaults, without cross-arm or conductor: a string that turns round its
// axis.
const std::string tres_discos =
    "tension_kv = 100\n"
    "[cadena]\n"
    "aisladores = 3\n";

// Converts a JSON array to doubles, whole numbers included. An element that is not a number
// throws, which gtest reports as a failure of the test.
std::vector<double> numeros(const nlohmann::json& a) { return a.get<std::vector<double>>(); }

// The numbers of a JSON text as it writes them (outside its strings).
std::vector<std::string> numeros_escritos(const std::string& texto) {
    std::vector<std::string> v;
    // The scan has two states, inside and outside a string. Names such as "nudo 1" and "casquete
    // 3" hold digits that are not numbers of the document, so strings have to be skipped.
    bool en_texto = false;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (en_texto) {
            // Steps over the escaped character, so that the quote in \" does not end the string
            // early.
            if (c == '\\') ++i;
            else if (c == '"') en_texto = false;
        } else if (c == '"') {
            en_texto = true;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            // Takes the longest run of characters that a number can hold. If the text ended inside
            // the number, fin would be npos: substr then takes the rest, and i becomes npos after
            // the increment of the loop, which ends it.
            const std::size_t fin = texto.find_first_not_of("0123456789+-.eE", i);
            v.push_back(texto.substr(i, fin - i));
            // One less than the end, because the loop adds one: the character right after the
            // number is still looked at, and it may be the quote that opens a string.
            i = fin - 1;
        }
    }
    return v;
}

// Whether a number is written in the shortest form that reads back as the same double.
bool el_mas_corto(const std::string& escrito) {
    // Reads the number and writes it again with to_chars, which gives the shortest text that reads
    // back as the same double. So "50" passes and "50.0" does not, as it comes back as "50". The
    // pointer check rejects text of which only a part was read. The longest such form of a double
    // has 24 characters, so the buffer of 32 is enough.
    double x = 0;
    const auto leido = std::from_chars(escrito.data(), escrito.data() + escrito.size(), x);
    char corto[32];
    const auto fin = std::to_chars(corto, corto + sizeof corto, x).ptr;
    return leido.ptr == escrito.data() + escrito.size() && std::string(corto, fin) == escrito;
}

void cerca(const std::vector<double>& a, const std::vector<double>& b, double tolerancia, const std::string& que) {
    // Different lengths end this helper before the loop, which would otherwise read past the
    // shorter vector. ASSERT returns from the helper only, so the calling test goes on with its
    // other checks.
    ASSERT_EQ(a.size(), b.size()) << que;
    for (std::size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], b[k], tolerancia) << que << " " << k;
}

// Solves the field of a string, writes its capacitance network with --caso, and gives that file to
// plovek-estudio. The two programs reach the share of the voltage by different routes, one from
// the field and the other from the network, so their agreement checks the file and the numbers in
// it together.
TEST(Campo, TheNetworkOfAStringGivesInPlovekEstudioTheShareOfTheField) {
    TempDir dir;
    dir.write("tres.toml", tres_discos);
    // --kv overrides the geometry's tension.
    const auto r = campo(dir, {"tres.toml", "--malla", "gruesa", "--orden", "1", "--error-max", "5", "--json", "--caso", "red.toml", "--kv", "50"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto o = nlohmann::ordered_json::parse(r.out);
    std::vector<std::string> claves;
    for (const auto& [clave, valor] : o.items()) claves.push_back(clave);
    EXPECT_EQ(claves, (std::vector<std::string>{"titulo",
                                                "aisladores",
                                                "unidad",
                                                "tension_pu",
                                                "potencial_pu",
                                                "eficiencia",
                                                "mas_solicitado",
                                                "menos_solicitado",
                                                "tension_fase_tierra_kv",
                                                "tension_kv",
                                                "conductores",
                                                "maxwell_pF",
                                                "potencial_kv",
                                                "carga_nC",
                                                "campo_max_kv_cm",
                                                "campo_max_donde_mm",
                                                "campo_a",
                                                "partes",
                                                "corona",
                                                "malla",
                                                "error_estimado",
                                                "axisimetrica",
                                                "acoplamientos",
                                                "escalera"}));
    // A string solved on its section says what it leaves out, and the text says so beside the mesh.
    EXPECT_EQ(o["axisimetrica"]["omite"], (nlohmann::json{"cruceta", "torre", "suelo", "conductor"}));
    // Only the opening words are fixed here; the corona test below checks the wording printed in
    // the text output.
    EXPECT_TRUE(o["axisimetrica"]["nota"].get<std::string>().starts_with("la cadena se resuelve sola, girando en torno a su eje"));
    // Each cap and pin says its field on the air side and inside the glass it touches, and at
    // what value of the tension.
    for (const std::string parte : {"casquete 1", "espiga 1", "casquete 3", "espiga 3"}) {
        const auto& p = o["partes"][parte];
        std::vector<std::string> de_la_parte;
        for (const auto& [clave, valor] : p.items()) de_la_parte.push_back(clave);
        EXPECT_EQ(de_la_parte, (std::vector<std::string>{"conductor", "kv_cm", "donde_mm", "dielectrico_kv_cm", "dielectrico_donde_mm",
                                                         "campo_a", "margen", "corona"}))
            << parte;
        EXPECT_EQ(p["campo_a"], "cresta");
    }
    // Three discs in series have four joints. The one at ground is the reference and is not
    // listed, which leaves three conductors, while the couplings join the four in pairs: 4 * 3 / 2
    // = 6.
    EXPECT_EQ(o["conductores"], (nlohmann::json{"nudo 1", "nudo 2", "linea"}));
    EXPECT_EQ(o["tension_fase_tierra_kv"], 50);
    // Every number, the field's as the direct share's, in the shortest form of its double.
    const std::vector<std::string> escritos = numeros_escritos(r.out);
    // Guards the loop below, which would pass without checking anything if the scan found no
    // numbers.
    EXPECT_GT(escritos.size(), 50u);
    for (const std::string& x : escritos) EXPECT_TRUE(el_mas_corto(x)) << x;
    // Every pair of the four joints.
    EXPECT_EQ(o["acoplamientos"].size(), 6u);

    // The case file opens with comments that record its origin: the geometry, the mesh with its
    // node and element counts, and the order of the elements. The counts are taken from the JSON
    // of the same run.
    const std::string caso = leer(dir.file("red.toml"));
    EXPECT_TRUE(caso.starts_with("# La red de capacitancias parciales de la cadena de tres.toml, calculada por plovek-campo\n"
                                 "# en la malla gruesa de " + std::to_string(o["malla"]["nodos"].get<int>()) + " nodos y " +
                                 std::to_string(o["malla"]["elementos"].get<int>()) + " elementos de orden 1.\n"))
        << caso;
    // The geometry has no titulo, so the name of its file without the extension stands in for it.
    // The tension is the 50 of --kv and not the 100 of the file, so plovek-estudio works at the
    // voltage of this run.
    EXPECT_NE(caso.find("\ntitulo = \"tres\"\nunidad = \"pF\"\naisladores = 3\ntension_kv = 50\nacoplamientos = [\n"),
              std::string::npos)
        << caso;
    // A network of a refined mesh names its refinement.
    const auto f = campo(dir, {"tres.toml", "--malla", "gruesa", "--orden", "1", "--error-max", "0.5", "--json", "--caso", "fina.toml"});
    // The bound goes from 5 to 0.5 percent, which the starting mesh does not meet. The assertion
    // on refinamiento comes before the key is read to build the expected header.
    ASSERT_EQ(f.status, 0) << f.err;
    const auto of = nlohmann::json::parse(f.out);
    ASSERT_TRUE(of["malla"].contains("refinamiento")) << of["malla"];
    EXPECT_TRUE(leer(dir.file("fina.toml"))
                    .starts_with("# La red de capacitancias parciales de la cadena de tres.toml, calculada por plovek-campo\n"
                                 "# en la malla gruesa refinada x" +
                                 con_formato("%.3g", of["malla"]["refinamiento"]) + " de " + std::to_string(of["malla"]["nodos"].get<int>()) +
                                 " nodos y " + std::to_string(of["malla"]["elementos"].get<int>()) + " elementos de orden 1.\n"))
        << leer(dir.file("fina.toml"));

    const auto e = ejecutar(dir, PLOVEK_ESTUDIO_EXE, {"red.toml", "--json"});
    ASSERT_EQ(e.status, 0) << e.err;
    const auto red = nlohmann::json::parse(e.out);
    // The tolerance in kV follows from the one in per unit: 1e-9 of 50 kV is 5e-8, within the 1e-7
    // allowed.
    cerca(numeros(red["tension_pu"]), numeros(o["tension_pu"]), 1e-9, "tension_pu");
    cerca(numeros(red["potencial_pu"]), numeros(o["potencial_pu"]), 1e-9, "potencial_pu");
    cerca(numeros(red["tension_kv"]), numeros(o["tension_kv"]), 1e-7, "tension_kv");
    EXPECT_NEAR(red["eficiencia"].get<double>(), o["eficiencia"].get<double>(), 1e-9);
    // Only the number of the most stressed disc is compared exactly; the voltages have been
    // compared above with a tolerance.
    EXPECT_EQ(red["mas_solicitado"]["aislador"], o["mas_solicitado"]["aislador"]);

    // The ladder of neighbours, given to plovek-estudio as a ladder, gives the ladder's share;
    // its distance from the field's is the largest difference in percentage points.
    const auto& escalera = o["escalera"];
    // Writes the values as a TOML list. The opening bracket makes the length 1, so the first value
    // gets no comma before it. dump writes each double so that it reads back unchanged, and
    // nothing is lost on the way to the other program.
    const auto lista = [](const nlohmann::json& a) {
        std::string s = "[";
        for (const auto& x : a) s += (s.size() > 1 ? ", " : "") + x.dump();
        return s + "]";
    };
    dir.write("escalera.toml", "aisladores = 3\nC = " + lista(escalera["C"]) + "\nCT = " + lista(escalera["CT"]) +
                                   "\nCC = " + lista(escalera["CC"]) + "\n");
    const auto l = ejecutar(dir, PLOVEK_ESTUDIO_EXE, {"escalera.toml", "--json"});
    ASSERT_EQ(l.status, 0) << l.err;
    const auto de_escalera = numeros(nlohmann::json::parse(l.out)["tension_pu"]);
    cerca(de_escalera, numeros(escalera["tension_pu"]), 1e-9, "escalera");
    // The distance is in percentage points, not relative: a disc with 0.32 of the voltage in the
    // field and 0.30 in the ladder counts as 2. The tolerance of 1e-7 is the 1e-9 allowed per
    // unit, times 100.
    double mayor = 0;
    for (std::size_t k = 0; k < 3; ++k) mayor = std::max(mayor, 100 * std::abs(de_escalera[k] - o["tension_pu"][k].get<double>()));
    EXPECT_NEAR(escalera["desviacion_puntos"].get<double>(), mayor, 1e-7);
}

// The byte 0xFF cannot occur in UTF-8. It enters through the name of the file, which becomes the
// title when the geometry gives none. The program opens the file by its raw bytes, but writes the
// title with U+FFFD, the bytes EF BF BD, in the JSON and in the case file alike.
TEST(Campo, ATitleThatIsNotUtf8IsWrittenWithItsFaultyBytesReplaced) {
    TempDir dir;
    dir.write("\xff.toml", "[cadena]\naisladores = 1\n");
    const auto r = campo(dir, {"\xff.toml", "--malla", "gruesa", "--orden", "1", "--error-max", "5", "--json", "--caso", "red.toml"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The parser rejects invalid UTF-8, so a raw byte in the output would already fail here,
    // before the title is compared.
    EXPECT_EQ(nlohmann::json::parse(r.out)["titulo"], "\xef\xbf\xbd");
    EXPECT_NE(leer(dir.file("red.toml")).find("\ntitulo = \"\xef\xbf\xbd\"\n"), std::string::npos) << leer(dir.file("red.toml"));
}

// A string of 230 kV between phases with a line ring: each part's margin at the crest of the
// highest voltage for equipment, 245 kV, in the text as its JSON holds it; a limit of the field
// replaces the onset, --margen marks the parts below it, and a string without a tension has no
// margin and says why.
TEST(Campo, TheCoronaMarginOfAStringIsTakenAtTheHighestVoltageForEquipment) {
    TempDir dir;
    // The string and its ring are shared by the three geometries of this test. The fragment opens
    // a table, so the top-level keys have to be placed before it: after [cadena] a key such as
    // tension_linea_kv would belong to that table.
    const std::string cadena = "[cadena]\naisladores = 3\n[[cadena.anillo]]\nradio = 150\ntubo = 30\naltura = 100\n";
    dir.write("anillo.toml", "tension_linea_kv = 230\n[aire]\naltitud_m = 1000\ntemperatura_c = 30\n" + cadena);
    // A coarse mesh, order 1 and a loose bound keep the solves short. That is enough, because the
    // checks compare the outputs with one another and with formulas, and do not ask for an
    // accurate field.
    const std::vector<std::string> rapida{"--malla", "gruesa", "--orden", "1", "--error-max", "20"};
    const auto con = [&](std::vector<std::string> a) {
        a.insert(a.begin(), "anillo.toml");
        a.insert(a.end(), rapida.begin(), rapida.end());
        return a;
    };
    const auto j = campo(dir, con({"--json", "--margen", "1.2"}));
    ASSERT_EQ(j.status, 0) << j.err;
    const auto o = nlohmann::ordered_json::parse(j.out);
    const auto& corona = o["corona"];
    // The geometry gives only 230 kV, so the 245 is chosen by the program. The file limite.toml
    // below gives its own value, which then takes its place.
    EXPECT_EQ(corona["tension_max_linea_kv"], 245);
    EXPECT_EQ(corona["margen_pedido"], 1.2);
    EXPECT_EQ(corona["altitud_m"], 1000);
    // The standard atmosphere's 89.876 kPa at 1000 m.
    const double delta = 89.876 / 101.325 * 293.15 / 303.15;
    // The density is about 0.8577, the pressure ratio 0.8870 times the temperature ratio 0.9670.
    // The pressure above is rounded to five digits, hence a relative tolerance of 2e-4.
    EXPECT_NEAR(corona["densidad_relativa"].get<double>(), delta, 2e-4 * delta);
    const auto f4 = [](double x) { return con_formato("%.4f", x); };
    // The loop over the parts gathers what the text must show: the rows of the table, the names
    // below the margin and the smallest margin with its part. The ordered document yields the
    // parts as written, which is the order of the rows.
    std::string tabla;
    nlohmann::json bajo = nlohmann::json::array();
    double menor = 1e300;
    std::string donde_menor;
    for (const auto& [nombre, p] : o["partes"].items()) {
        const auto& k = p["corona"];
        // The field at 245 kV of the solve's at 230.
        EXPECT_NEAR(k["campo_kv_cm"].get<double>(), p["kv_cm"].get<double>() * 245 / 230, 1e-9 * p["kv_cm"].get<double>()) << nombre;
        const double margen = p["margen"];
        EXPECT_NEAR(margen, k["inicio_kv_cm"].get<double>() / k["campo_kv_cm"].get<double>(), 1e-12 * margen) << nombre;
        const double r_cm = k["radio_mm"].get<double>() / 10;
        // Peek's law with the radius in cm and the density in both places, with one pair of
        // constants for a sphere and another for a cylinder. For the ring's tube of 1.5 cm the
        // product under the root is 1.287, and the onset is 30 * 0.8577 * (1 + 0.301 / 1.134),
        // about 32.6 kV/cm.
        const double peek =
            k["ley"] == "esfera" ? 27.2 * delta * (1 + 0.54 / std::sqrt(delta * r_cm)) : 30 * delta * (1 + 0.301 / std::sqrt(delta * r_cm));
        EXPECT_NEAR(k["inicio_kv_cm"].get<double>(), peek, 1e-3 * peek) << nombre;
        if (margen < 1.2) bajo.push_back(nombre);
        // The comparison is strict, so of two parts with equal margins the first in the document
        // is the one named. The starting value of 1e300 lies far above a real margin and gives way
        // to the first part.
        if (margen < menor) {
            menor = margen;
            donde_menor = nombre;
        }
        // The name column is 16 wide, the length of "herraje de linea"; in the scene it is 5, the
        // length of its heading "parte". The mark at the end of a row uses the same comparison
        // with 1.2 as the list above.
        tabla += " " + a_la_izquierda(nombre, 16) + "  " + a_la_izquierda(k["ley"], 11) + "  " +
                 a_la_derecha(con_formato("%.1f", k["radio_mm"]), 8) + "  1.00  " + a_la_derecha(f4(k["campo_kv_cm"]), 11) + "  " +
                 a_la_derecha(f4(k["inicio_kv_cm"]), 12) + "  " + a_la_derecha(con_formato("%.3f", margen), 8) +
                 (margen < 1.2 ? " *" : "") + "\n";
    }
    // The rings and the caps by the cylinder's law on the tube's and the rim's radius, the
    // line-end fitting's ball by the sphere's.
    EXPECT_EQ(o["partes"]["anillo 1"]["corona"]["ley"], "cilindro");
    // Half of tubo = 30, which is the diameter of the ring's tube.
    EXPECT_EQ(o["partes"]["anillo 1"]["corona"]["radio_mm"], 15);
    EXPECT_EQ(o["partes"]["casquete 2"]["corona"]["radio_mm"], 5);
    EXPECT_EQ(o["partes"]["herraje de linea"]["corona"]["ley"], "esfera");
    // The list, the minimum and the table come from the same numbers, so they are compared
    // exactly. That the list is not empty makes sure the mark and its footnote are really
    // exercised at 1.2.
    EXPECT_EQ(corona["bajo_el_margen"], bajo);
    EXPECT_EQ(corona["margen_min"], menor);
    EXPECT_FALSE(bajo.empty());

    const auto t = campo(dir, con({"--margen", "1.2"}));
    ASSERT_EQ(t.status, 0) << t.err;
    // The crest value comes from the voltage between phases: 245 / sqrt(3) * sqrt(2) = 200.042 kV
    // to ground. The block is expected at the very end of the output.
    const std::string bloque =
        "\nMargen de corona a la tension maxima del equipo, 245.000 kV entre fases (campos a la cresta de 200.042 kV):\n"
        " aire a 1000 m y 30.0 grados: densidad relativa " +
        con_formato("%.4f", corona["densidad_relativa"]) +
        "; rugosidad 1.00, del conductor 0.85\n"
        " parte             ley          radio mm     m  campo kV/cm  inicio kV/cm    margen\n" +
        tabla +
        "* margen menor que 1.200\n"
        "Margen minimo:              " +
        con_formato("%.3f", menor) + ", en " + donde_menor + "\n";
    EXPECT_TRUE(t.out.ends_with(bloque)) << t.out;
    // Solved on its section, the string says what it leaves out, after its estimated error.
    EXPECT_NE(t.out.find(")\nModelo axisimetrico:        la cadena se resuelve sola, girando en torno a su\n"
                         "                            eje, sin cruceta, torre, suelo ni conductor: su\n"
                         "                            reparto en el lado de linea sale mayor que el de la\n"
                         "                            cadena colgada, cuyo conductor descarga esos\n"
                         "                            aisladores; para este, [cadena.cruceta] y\n"
                         "                            [cadena.conductor]\n\nRed de capacitancias parciales"),
              std::string::npos)
        << t.out;

    // A limit of the field, and the highest voltage given.
    dir.write("limite.toml", "tension_linea_kv = 230\ntension_max_linea_kv = 260\n" + cadena);
    const auto l = campo(dir, {"limite.toml", "--json", "--limite-campo", "25", "--malla", "gruesa", "--orden", "1", "--error-max", "20"});
    ASSERT_EQ(l.status, 0) << l.err;
    const auto ol = nlohmann::json::parse(l.out);
    EXPECT_EQ(ol["corona"]["limite_kv_cm"], 25);
    EXPECT_EQ(ol["corona"]["tension_max_linea_kv"], 260);
    // The limit stands in for the onset on each part, whatever its law or radius. For example, a
    // part with 20 kV/cm at 230 kV has 22.61 at 260, and its margin is 25 / 22.61 = 1.106.
    for (const auto& [nombre, p] : ol["partes"].items()) {
        EXPECT_EQ(p["corona"]["inicio_kv_cm"], 25) << nombre;
        EXPECT_NEAR(p["margen"].get<double>(), 25 / (p["kv_cm"].get<double>() * 260 / 230), 1e-9) << nombre;
    }
    // In the text the heading of the column changes from "inicio" to "limite", and a line that
    // gives the limit takes the place of the one on the air.
    const auto lt = campo(dir, {"limite.toml", "--limite-campo", "25", "--malla", "gruesa", "--orden", "1", "--error-max", "20"});
    EXPECT_NE(lt.out.find("\n el inicio es el limite dado, 25.000 kV/cm\n parte             ley          radio mm     m  campo kV/cm  "
                          "limite kV/cm    margen\n"),
              std::string::npos)
        << lt.out;

    // Without a tension there is no margin.
    dir.write("sin.toml", cadena);
    // A string without a tension is still solved, with status 0. Only the margin is missing, and
    // the text and the JSON give the same reason for it.
    const auto s = campo(dir, {"sin.toml", "--malla", "gruesa", "--orden", "1", "--error-max", "20"});
    ASSERT_EQ(s.status, 0) << s.err;
    const std::string motivo = "la cadena no da su tension (tension_kv, tension_linea_kv o tension_max_linea_kv, o --kv)";
    EXPECT_TRUE(s.out.ends_with("\nMargen de corona:           ninguno: " + motivo + "\n")) << s.out;
    const auto sj = campo(dir, {"sin.toml", "--json", "--malla", "gruesa", "--orden", "1", "--error-max", "20"});
    const auto os = nlohmann::json::parse(sj.out);
    // The inner braces hold a pair that starts with a string, so this builds an object with one
    // key, not an array. The equality also shows that corona holds nothing else, and the parts
    // have no margen key at all.
    EXPECT_EQ(os["corona"], (nlohmann::json{{"motivo", motivo}}));
    EXPECT_FALSE(os["partes"]["anillo 1"].contains("margen"));
}

}  // namespace

// A solve whose factorisation would not fit under the address-space limit is refused once its
// mesh is analysed, before the factorisation starts: status 1, the memory it needs and the
// memory there is, no output written; a coarser mesh under the same limit solves.
TEST(Campo, UnaSolucionQueNoCabeEnLaMemoriaSeRechazaAntesDeFactorizar) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit the test sets";
#endif
    TempDir dir;
    dir.write("bola.toml",
              "[escena]\nfrontera_mm = 1000\n[[escena.cuerpo]]\nforma = \"esfera\"\ncentro = [0, 0, 0]\nradio = 100\n"
              "conductor = \"a\"\n[escena.conductores]\na = { potencial_kv = 1 }\n");
    // In units of 1e9 bytes, to match the GB of the message. As a constant expression it can be
    // used in the lambda below without being captured.
    constexpr double limite_gb = 0.8;
    testing_support::ChildOptions opciones;
    opciones.executable = PLOVEK_CAMPO_EXE;
    // A bound of 100 percent is the loosest the option accepts, so the size of the problem comes
    // from --malla fina and not from refinement. --campo names an output, so that the listing at
    // the end can show it was not written.
    opciones.arguments = {"bola.toml", "--malla", "fina", "--error-max", "100", "--campo", "campo.msh"};
    opciones.time_limit = std::chrono::seconds(120);
    // Sets the soft and the hard limit together. The limit is on address space and not on memory
    // in use, so the program and its libraries already take a part of it.
    opciones.prepare = [] {
        const rlimit limite{static_cast<rlim_t>(limite_gb * 1e9), static_cast<rlim_t>(limite_gb * 1e9)};
        setrlimit(RLIMIT_AS, &limite);
    };
    const auto r = testing_support::run_child(dir, opciones);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "");
    const std::string inicio = "plovek-campo: bola.toml: la solucion necesita unos ";
    const std::string fin = " GB: pruebe --malla gruesa o un --error-max mayor\n";
    // Has to stop the test on failure: the sscanf below starts reading at the length of this
    // beginning, which would lie past the end of a shorter message.
    ASSERT_TRUE(r.err.starts_with(inicio) && r.err.ends_with(fin)) << r.err;
    double necesita = 0, hay = 0;
    // Both numbers are read only if the words between them match, so the count of 2 also checks
    // the middle of the message.
    ASSERT_EQ(std::sscanf(r.err.c_str() + inicio.size(), "%lf GB y hay %lf", &necesita, &hay), 2) << r.err;
    // The refusal must make sense as printed: the need exceeds what there is even after rounding,
    // and what there is lies below the limit, since the process already occupies some of it.
    EXPECT_GT(necesita, hay);
    EXPECT_GT(hay, 0);
    EXPECT_LT(hay, limite_gb);
    EXPECT_EQ(archivos(dir), std::vector<std::string>{"bola.toml"});

    // A coarser mesh fits under the same limit.
    opciones.arguments = {"bola.toml", "--malla", "media", "--error-max", "100", "--json"};
    // The options still hold the function that sets the limit, so this run has the same 0.8 GB. It
    // shows that the refusal depends on the size of the mesh, and that the limit by itself does
    // not stop the program.
    const auto cabe = testing_support::run_child(dir, opciones);
    ASSERT_EQ(cabe.status, 0) << cabe.err;
    EXPECT_EQ(cabe.err, "");
    EXPECT_GT(nlohmann::json::parse(cabe.out)["malla"]["nodos"].get<int>(), 0);
}
