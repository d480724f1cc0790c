// The reading of the command line and the help text of plovek-informe.
#include "informe/options.h"

#include <charconv>
#include <cmath>

namespace informe {

// Turns the command line into an Options in one pass from left to right, and holds the text that
// --help shows. Each argument is either the name of the results file or an option, and the text
// given to --kv goes through a strict number reading before it is stored. The first mistake ends
// the pass with a UsageError, which main reports with exit status 2 before any file is read or
// made.
const std::string_view help_text =
    "Uso: plovek-informe RESULTADOS [--kv TENSION] [--csv ARCHIVO] [--svg ARCHIVO] "
    "[--anillo ARCHIVO]\n"
    "\n"
    "Lee un archivo de resultados de plovek y muestra el numero de aisladores, el\n"
    "aislador mas solicitado y el menos solicitado (numerados desde tierra, con sus\n"
    "dos nodos y su tension en pu y en %) y la eficiencia de la cadena,\n"
    "1 / (n x la mayor tension de un aislador).\n"
    "\n"
    "  --kv TENSION      tension fase-tierra en kV: la de cada aislador tambien en kV\n"
    "  --csv ARCHIVO     tabla de los aisladores separada por punto y coma\n"
    "  --svg ARCHIVO     grafico de barras de la tension de cada aislador\n"
    "  --anillo ARCHIVO  archivo de datos para plovek con las capacitancias al\n"
    "                    conductor CC(k) = CT(k) k / (n - k) de un anillo de guarda,\n"
    "                    que dan a cada aislador 1/n de la tension\n"
    "  --help            muestra esta ayuda\n"
    "  --version         muestra la version\n"
    "\n"
    "Estado de salida: 0 si todo va bien, 1 si un archivo no se puede usar,\n"
    "2 si la orden esta mal escrita.\n";

namespace {

// The whole text must be one number: "132kV" or "12,5" stops the conversion before the end and is
// refused. from_chars also accepts "inf" and "nan", hence the test for a finite value.
float voltage(const std::string& text) {
    float kv = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), kv);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(kv) || kv <= 0.0f) {
        throw UsageError("--kv espera una tension positiva en kV, no \"" + text + "\"");
    }
    return kv;
}

}  // namespace

Options parse_options(const std::vector<std::string>& args) {
    Options o;
    bool options_end = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" is a name, standard input to main. After "--" even "-x.txt" is one.
        if (options_end || arg == "-" || !arg.starts_with("-")) {
            if (!o.results.empty()) {
                throw UsageError("sobra el argumento \"" + arg + "\": se lee un solo archivo de "
                                 "resultados");
            }
            // An empty o.results means that no name has come yet, so an empty name must not be
            // stored.
            if (arg.empty()) throw UsageError("el nombre del archivo de resultados esta vacio");
            o.results = arg;
            continue;
        }
        if (arg == "--") {
            options_end = true;
            continue;
        }
        if (arg == "--help") {
            // The pass goes on, so a mistake after --help is still an error.
            o.help = true;
            continue;
        }
        if (arg == "--version") {
            o.version = true;
            continue;
        }
        // Only the first "=" splits: "--csv=a=b" names the file "a=b". Without one, substr takes
        // the whole argument.
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        // Points at the field to fill, so the three file options share the checks below; past the
        // next test, null means --kv.
        std::optional<std::string>* file = name == "--csv"      ? &o.csv
                                           : name == "--svg"    ? &o.svg
                                           : name == "--anillo" ? &o.anillo
                                                                : nullptr;
        if (!file && name != "--kv") throw UsageError("opcion desconocida: " + arg);
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // Takes the next argument whatever it looks like: "--csv --svg" names a file "--svg".
            // Advancing i keeps it from being read again as an option.
            value = args[++i];
        } else {
            throw UsageError("falta el valor de " + name);
        }
        if (value.empty()) throw UsageError("el valor de " + name + " esta vacio");
        if (name == "--kv") {
            if (o.kv) throw UsageError("--kv se da dos veces");
            o.kv = voltage(value);
        } else {
            if (*file) throw UsageError(name + " se da dos veces");
            *file = value;
        }
    }
    // Tested only after the pass, since the name may follow the options.
    if (!o.help && !o.version && o.results.empty()) throw UsageError("falta el archivo de resultados");
    return o;
}

}  // namespace informe
