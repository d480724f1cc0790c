// The table of the options of plovek-campo, the reading of its command line through it, and the
// help text made from it.
#include "plovek-campo/orden.h"

#include <cmath>

#include "cadena/texto.h"
#include "formatos-campo/campo-caso.h"
#include "formatos-campo/campo-json.h"
#include "formatos-campo/campo-malla.h"
#include "formatos-campo/campo-svg.h"

namespace plovek_campo {
namespace {

using orden::bandera;
using orden::Error;
using orden::ErrorDeUso;

// The outputs' formats.
constexpr Formato caso{formatos::caso_de_red, false, "la red de capacitancias es de una cadena, y la geometria es una escena"};
// The second field is what main gathers over the outputs into opciones.con_campo before the solve.
// The lambda dereferences the field of the result without checking it, so a format that reads the
// field has to say true here.
constexpr Formato msh{[](const formatos::Resolucion& r) { return formatos::msh_de_campo(*r.campo.campo); }, true};
constexpr Formato vtu{[](const formatos::Resolucion& r) { return formatos::vtu_de_campo(*r.campo.campo); }, true};
// No text in the third field, unlike caso: main refuses an output on a scene only when that text
// is not empty, so the section can be drawn for a scene as well as for a string.
constexpr Formato svg{formatos::svg_de_seccion, true};

// A file to make in the given format.
Error salida(Orden& o, std::string_view opcion, const std::string& valor, const Formato& formato) {
    // The name starts empty and is filled by the shared reader of file names. The entry joins
    // o.salidas only if that reader gives no error, and the order of the command line is kept,
    // which main relies on to match each output with its open file by index.
    Salida s{opcion, {}, formato};
    if (auto e = orden::archivo<&Salida::archivo>(s, opcion, valor)) return e;
    o.salidas.push_back(std::move(s));
    return std::nullopt;
}

// Binds the format at compile time, which leaves a function with the three parameters of a table
// entry's reader. The format is passed by reference, so it must be an object with static storage,
// as the constants above are. An option that picks its format from the value, as --campo does,
// calls the four-parameter overload instead.
template <const Formato& formato>
Error salida(Orden& o, std::string_view opcion, const std::string& valor) {
    return salida(o, opcion, valor, formato);
}

// CLAVE=INICIO:FIN:PASO of --barrido, the three numbers kept in decimal as written.
Error leer_eje(Orden& o, std::string_view nombre, const std::string& texto) {
    const std::string opcion(nombre);
    const std::size_t igual = texto.find('=');
    // A position of 0 means that nothing stands before the sign, as in "=1:5:1", so the key is
    // never empty past this point. Whether the geometry has such a key cannot be told here, since
    // it has not been read yet.
    if (igual == std::string::npos || igual == 0) return ErrorDeUso{opcion, "espera CLAVE=INICIO:FIN:PASO, no \"" + texto + "\""};
    cadena::Decimal v[3];
    std::size_t desde = igual + 1;
    for (int i = 0; i < 3; ++i) {
        // The first two numbers end at the next colon and the third takes the rest. In
        // "aisladores=10:20:5" the sign is at 10, so the numbers are cut at 11 to 13, 14 to 16 and
        // 17 to 18, giving 10, 20 and 5.
        const std::size_t fin = i < 2 ? texto.find(':', desde) : texto.size();
        const std::string numero = fin == std::string::npos ? "" : texto.substr(desde, fin - desde);
        const auto x = cadena::numero_de(numero);
        // A missing colon, as in "radio=1:2", leaves fin at npos and must return here, before fin
        // + 1 would wrap round to 0 and read the text from its start. The last test refuses a
        // fourth number, as in "radio=1:2:3:4".
        if (fin == std::string::npos || !x || (i == 2 && texto.find(':', desde) != std::string::npos)) {
            return ErrorDeUso{opcion, "espera CLAVE=INICIO:FIN:PASO con tres numeros, no \"" + texto + "\""};
        }
        // Read a second time, now as a decimal, so that the range is built from the digits written
        // and not from their binary approximation. A text that passed as a number can still fail
        // here, and the double already read decides which of the two reasons is told.
        const auto d = cadena::decimal_de(numero);
        if (!d) {
            return ErrorDeUso{opcion, texto + ": " +
                                          (std::isfinite(*x) ? "INICIO, FIN y PASO admiten a lo sumo 18 cifras significativas"
                                                             : "INICIO, FIN y PASO deben ser numeros finitos")};
        }
        v[i] = *d;
        desde = fin + 1;
    }
    const cadena::Rango r(v[0], v[1], v[2]);
    // A zero step is refused before the points are counted, because no count of steps from INICIO
    // to FIN exists for it.
    if (r.paso().cifras == 0) return ErrorDeUso{opcion, texto + ": el PASO no puede ser 0"};
    // The count stays a double until it has been compared with the limit, so a huge range such as
    // 0:1e15:1 is refused by its size and is never converted to an integer first.
    const double cuantos = r.cuantos_sin_limite();
    // A range such as 20:10:5 moves away from its end and holds no point, hence a count below 1.
    // The same range with a step of -5 goes the right way.
    if (cuantos < 1.0) return ErrorDeUso{opcion, texto + ": el PASO debe llevar de INICIO a FIN: tiene el signo contrario"};
    if (cuantos > static_cast<double>(puntos_max)) {
        return ErrorDeUso{opcion, texto + ": da mas de " + std::to_string(puntos_max) + " puntos"};
    }
    // Each use of the option adds one axis, in the order given. The limit above is for this axis
    // alone; the product of all the axes is checked in despues, once the whole command line is
    // known.
    o.barrido.push_back({texto.substr(0, igual), r});
    return std::nullopt;
}

// The table. Subtle: its order is that of --help and of the manual page.
constexpr Opcion tabla[] = {
    {.nombre = "--malla",
     .valor = "FINURA",
     .ayuda = "gruesa, media (por defecto) o fina: 20, 40 o 60 elementos por vuelta de una superficie curva",
     .leer = [](Orden& o, std::string_view opcion, const std::string& valor) -> Error {
         // The accepted words are those that campo gives its own meshes, but the list of meshes,
         // the help and the error message are written by hand: a new mesh has to be added to all
         // three.
         for (const campo::Malla m : {campo::Malla::gruesa, campo::Malla::media, campo::Malla::fina}) {
             if (valor == campo::nombre_de_malla(m)) {
                 o.malla = m;
                 return std::nullopt;
             }
         }
         return ErrorDeUso{std::string(opcion), "espera gruesa, media o fina, no \"" + valor + "\""};
     }},
    {.nombre = "--orden",
     .valor = "1|2",
     .ayuda = "orden de los elementos finitos (2)",
     .leer = [](Orden& o, std::string_view opcion, const std::string& valor) -> Error {
         // The text itself is compared, so "2.0" or "02" is refused, and the next line can take
         // whatever is not "1" as 2.
         if (valor != "1" && valor != "2") return ErrorDeUso{std::string(opcion), "espera 1 o 2, no \"" + valor + "\""};
         o.orden = valor == "1" ? 1 : 2;
         return std::nullopt;
     }},
    {.nombre = "--error-max",
     .valor = "P",
     .ayuda = "afina la malla hasta que el error estimado de cada capacidad frente a la diagonal de su fila sea "
              "menor que P % (0.5), y el del reparto de una cadena menor que 0.2 puntos",
     .leer = [](Orden& o, std::string_view opcion, const std::string& valor) -> Error {
         const auto p = cadena::numero_de(valor);
         // Written as the negation of the valid range so that a NaN, for which every comparison is
         // false, is refused too. Infinity fails the upper bound, so no separate test for finite
         // values is needed.
         if (!p || !(*p > 0 && *p <= 100)) {
             return ErrorDeUso{std::string(opcion), "espera un porcentaje mayor que 0 y hasta 100, no \"" + valor + "\""};
         }
         o.error_max = *p;
         return std::nullopt;
     }},
    {.nombre = "--tiempo-max",
     .valor = "S",
     .ayuda = "no afina la malla si la solucion siguiente terminaria pasados S segundos desde el principio (sin limite)",
     .leer = [](Orden& o, std::string_view opcion, const std::string& valor) -> Error {
         const auto s = cadena::numero_de(valor);
         // Here the finite test is needed: there is no upper bound to stop infinity, and a NaN
         // would pass the comparison with 0.
         if (!s || !std::isfinite(*s) || *s <= 0) {
             return ErrorDeUso{std::string(opcion), "espera un tiempo positivo en segundos, no \"" + valor + "\""};
         }
         o.tiempo_max = *s;
         return std::nullopt;
     }},
    {.nombre = "--kv",
     .valor = "KV",
     .ayuda = "tension fase-tierra de una cadena en kV (sustituye la de la geometria), a lo sumo 10000 kV",
     .grupo = Grupo::tension,
     .leer = orden::tension<&Orden::kv, orden::Tension::fase_tierra>},
    {.nombre = "--kv-linea",
     .valor = "KV",
     .ayuda = "tension entre fases en kV, dividida por la raiz de 3",
     .grupo = Grupo::tension,
     .leer = orden::tension<&Orden::kv, orden::Tension::entre_fases>},
    {.nombre = "--limite-campo",
     .valor = "KV_CM",
     .ayuda = "el margen de corona de cada parte es este campo (kV/cm a la cresta) sobre el suyo, en lugar del "
              "campo de inicio de la ley de Peek",
     .leer = [](Orden& o, std::string_view opcion, const std::string& valor) -> Error {
         const auto x = cadena::numero_de(valor);
         if (!x || !std::isfinite(*x) || *x <= 0) {
             return ErrorDeUso{std::string(opcion), "espera un campo positivo en kV/cm, no \"" + valor + "\""};
         }
         // This limit and the one of --margen do not reach the solver. Main puts them in the
         // Resolucion that the output formats receive, so they change what is reported and not the
         // field computed.
         o.limite_campo = *x;
         return std::nullopt;
     }},
    {.nombre = "--margen",
     .valor = "M",
     .ayuda = "marca las partes cuyo margen de corona es menor que M (1)",
     .leer = [](Orden& o, std::string_view opcion, const std::string& valor) -> Error {
         const auto x = cadena::numero_de(valor);
         if (!x || !std::isfinite(*x) || *x <= 0) {
             return ErrorDeUso{std::string(opcion), "espera un margen positivo, no \"" + valor + "\""};
         }
         o.margen = *x;
         return std::nullopt;
     }},
    {.nombre = "--json",
     .ayuda = "resultados en JSON, un objeto en una linea",
     .leer = [](Orden& o, std::string_view, const std::string&) -> Error {
         // Replaces the function that main calls for the text of standard output. The flag set
         // with it lets main refuse an output named - that would share the stream, so the two must
         // change together.
         o.estandar = formatos::json_de_campo;
         o.json = true;
         return std::nullopt;
     }},
    {.nombre = "--caso",
     .valor = "ARCHIVO",
     .ayuda = "la red de capacitancias de una cadena como archivo de caso de plovek-estudio (- es la salida estandar)",
     .leer = salida<caso>},
    {.nombre = "--campo",
     .valor = "ARCHIVO",
     .ayuda = "la malla con el potencial y el campo: .msh (gmsh) o .vtu (ParaView), por su terminacion",
     .leer = [](Orden& o, std::string_view opcion, const std::string& valor) -> Error {
         // The match is on the exact lower-case ending, so "malla.VTU" is refused. So is "-",
         // which means that this output, unlike those of --caso and --svg, cannot go to standard
         // output.
         if (!valor.ends_with(".msh") && !valor.ends_with(".vtu")) {
             return ErrorDeUso{std::string(opcion), "el archivo termina en .msh o .vtu, no \"" + valor + "\""};
         }
         // Only two endings are left after the check above, so a name that does not end in .vtu
         // ends in .msh. A third format would need both lines changed.
         return salida(o, opcion, valor, valor.ends_with(".vtu") ? vtu : msh);
     }},
    {.nombre = "--svg",
     .valor = "ARCHIVO",
     .ayuda = "el corte de la geometria por el plano del eje con las equipotenciales cada 5 % (- es la salida estandar)",
     .leer = salida<svg>},
    {.nombre = "--barrido",
     .valor = "CLAVE=INICIO:FIN:PASO",
     .ayuda = "resuelve la geometria con la clave numerica CLAVE (aisladores, anillo.altura, anillo[2].radio, "
              "conductor.distancia, torre.altura_cruceta, cuerpo[3].radio) en cada valor de INICIO a FIN de PASO en PASO; "
              "dada varias veces, en cada combinacion: una fila por punto",
     .repetible = true,
     .leer = leer_eje},
    {.nombre = "--csv", .ayuda = "las filas de --barrido en CSV", .requiere = "--barrido", .leer = bandera<&Orden::csv>},
    {.nombre = "--casos",
     .valor = "CARPETA",
     .ayuda = "escribe en CARPETA la red de cada punto de --barrido como archivo de caso de plovek-estudio, nombrado por "
              "sus valores",
     .requiere = "--barrido",
     .leer = [](Orden& o, std::string_view opcion, const std::string& valor) -> Error {
         if (valor.empty()) return ErrorDeUso{std::string(opcion), "el nombre de la carpeta esta vacio"};
         o.casos = valor;
         return std::nullopt;
     }},
    {.nombre = "--trabajos",
     .valor = "N",
     .ayuda = "resuelve los puntos de --barrido en N procesos a la vez (por defecto, de una cadena axisimetrica o una "
              "escena axisimetrica uno por nucleo, y uno en tres dimensiones)",
     .requiere = "--barrido",
     .leer = [](Orden& o, std::string_view opcion, const std::string& valor) -> Error {
         const auto n = cadena::numero_de(valor);
         // A fraction differs from its floor, as 2.5 does from 2, and a NaN differs even from
         // itself; infinity equals its floor but exceeds 1024. What passes is a whole number that
         // the conversion to int below keeps exactly.
         if (!n || *n != std::floor(*n) || *n < 1 || *n > 1024) {
             return ErrorDeUso{std::string(opcion), "espera un numero entero de 1 a 1024, no \"" + valor + "\""};
         }
         o.trabajos = static_cast<int>(*n);
         return std::nullopt;
     }},
    {.nombre = "--continuar",
     .valor = "CARPETA",
     .ayuda = "guarda en CARPETA cada punto de --barrido en cuanto se resuelve, y toma de ella los que ya estan, "
              "resueltos de la misma geometria con las mismas opciones y la misma version",
     .requiere = "--barrido",
     .leer = [](Orden& o, std::string_view opcion, const std::string& valor) -> Error {
         if (valor.empty()) return ErrorDeUso{std::string(opcion), "el nombre de la carpeta esta vacio"};
         o.continuar = valor;
         return std::nullopt;
     }},
    {.nombre = "--parte",
     .valor = "K/N",
     .ayuda = "resuelve solo uno de cada N puntos de --barrido, desde el K-esimo (de 1 a N): las partes que comparten "
              "una carpeta de --continuar se juntan con una ultima orden sin --parte",
     .requiere = "--barrido",
     .leer = [](Orden& o, std::string_view opcion, const std::string& valor) -> Error {
         const std::size_t barra = valor.find('/');
         const auto k = cadena::numero_de(valor.substr(0, barra));
         // Without a slash, barra + 1 would wrap to 0 and the whole text would be read again as N,
         // so that "3" would pass as 3/3. The missing slash is therefore turned into a missing N.
         const auto n = barra == std::string::npos ? std::nullopt : cadena::numero_de(valor.substr(barra + 1));
         // K is held between 1 and N, and N to a million at most, so both fit an int. "2/4" is
         // accepted, while "0/4" and "5/4" are refused.
         if (!k || !n || *k != std::floor(*k) || *n != std::floor(*n) || *n < 1 || *n > 1e6 || *k < 1 || *k > *n) {
             return ErrorDeUso{std::string(opcion), "espera K/N con K de 1 a N, no \"" + valor + "\""};
         }
         o.parte = static_cast<int>(*k);
         o.partes = static_cast<int>(*n);
         return std::nullopt;
     }},
    {.nombre = "--help", .ayuda = "muestra esta ayuda", .termina = true, .leer = bandera<&Orden::ayuda>},
    {.nombre = "--version", .ayuda = "muestra la version", .termina = true, .leer = bandera<&Orden::version>},
};

// Checked while compiling, so a malformed entry stops the build and not a user's run. It requires
// the table to stay constexpr, and its readers to be plain functions or lambdas without captures.
static_assert(orden::bien_formada(tabla), "an option of the table is not well formed");

// The one geometry, once every value is read.
Error la_geometria(const orden::Dados& d, Orden& o) {
    const std::vector<std::string>& geometrias = d.posicionales;
    // The three refusals go in this order because front() needs at least one element, and the name
    // is kept only when it is the single one and not empty.
    if (geometrias.empty()) return ErrorDeUso{"GEOMETRIA", "falta el archivo de la geometria"};
    if (geometrias.size() > 1) return ErrorDeUso{"GEOMETRIA", "se da una sola geometria, no " + std::to_string(geometrias.size())};
    if (geometrias.front().empty()) return ErrorDeUso{"GEOMETRIA", "el nombre de la geometria esta vacio"};
    o.geometria = geometrias.front();
    return std::nullopt;
}

// The geometry, and what a sweep excludes: the files of one solve, and more points than it
// takes.
Error despues(const orden::Dados& d, Orden& o) {
    if (auto e = la_geometria(d, o)) return e;
    // Everything below concerns a sweep only. The need of --csv, --casos and the like for
    // --barrido is stated in the table by .requiere and is not tested here.
    if (o.barrido.empty()) return std::nullopt;
    // --svg is let through, since a sweep uses it for its chart. The options are told apart by
    // name, so renaming --caso or --campo in the table means changing these texts too.
    for (const Salida& s : o.salidas) {
        if (s.opcion == "--caso") return ErrorDeUso{"--caso", "no puede darse con --barrido: la red de cada punto la escribe --casos"};
        if (s.opcion == "--campo") return ErrorDeUso{"--campo", "no puede darse con --barrido: el campo es de una sola geometria"};
    }
    // The choice of JSON is recognised by the function that --json stores, not by the flag beside
    // it. Being tested after all options are read, the clash is found whichever of the two comes
    // first.
    if (o.csv && o.estandar == formatos::json_de_campo) return ErrorDeUso{"--csv", "no puede darse con --json"};
    // Each axis already respects the limit, but together they multiply: axes of 100, 200 and 300
    // values make 6000000 points. The product is kept in a double so that many axes cannot
    // overflow an integer and slip under the limit. It counts the whole sweep, whatever --parte
    // selects.
    double puntos = 1;
    for (const Orden::Eje& e : o.barrido) puntos *= static_cast<double>(e.rango.cuantos());
    if (puntos > static_cast<double>(puntos_max)) return ErrorDeUso{"--barrido", "da mas de " + std::to_string(puntos_max) + " puntos"};
    return std::nullopt;
}

}  // namespace

// The span points into the constant table, which lives as long as the program, so callers may keep
// it. Reading and help both go through it, and an option added to the table appears in both.
std::span<const Opcion> opciones() { return tabla; }

// Gives either a complete order or the first misuse found, which main prints with status 2. The
// checks that involve several options are passed as despues, because a single reader sees only its
// own value.
std::variant<Orden, ErrorDeUso> leer_orden(const std::vector<std::string>& argumentos) {
    return orden::leer(opciones(), argumentos, {.despues = despues});
}

// Only the text before and after the options is written here. The statuses in the closing lines
// repeat what main returns from uso, rechazo and no_se_aplica, so a change to those has to be made
// here as well.
std::string ayuda() {
    return orden::ayuda(
        "Uso: plovek-campo GEOMETRIA.toml [OPCIONES]\n"
        "\n"
        "Resuelve por elementos finitos el campo electrico de una geometria: una escena\n"
        "de cuerpos conductores y dielectricos, o una cadena de aisladores de caperuza y\n"
        "vastago con su cruceta, su conductor y sus anillos. Da la matriz de\n"
        "capacitancias de Maxwell, los potenciales, las cargas y el campo maximo en cada\n"
        "superficie; de una cadena, el reparto de la tension, la red de capacitancias\n"
        "entre sus nudos y la escalera equivalente.\n",
        opciones(),
        "\n"
        "Estado de salida: 0 si todo va bien, 1 si un archivo no se puede usar, la\n"
        "geometria no es valida o el campo no se resuelve, 2 si la orden esta mal\n"
        "escrita o una opcion no se aplica a la clase de geometria dada.\n");
}

}  // namespace plovek_campo
