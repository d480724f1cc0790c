// plovek-informe: reads a results file of plovek and shows the string efficiency and the most
// and least stressed insulator, and makes on request a table, a bar chart and a grading-ring
// data file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archivos/archivos.h"
#include "informe/analysis.h"
#include "informe/options.h"
#include "informe/results-file.h"

namespace {

using namespace informe;
using archivos::Lugar;
using archivos::lugar_de;

constexpr const char* program = "plovek-informe";

// A file the run makes: the option that names it, and its name.
struct Output {
    std::string option, name;
};

// The files to make. None may be the results file or another of them, nor standard output
// when that is a file (where the shell sent it), as the host tells by the file each name
// reaches: another spelling, a link, or a link to a file still to be made is the same file.
std::vector<Output> outputs_of(const Options& o) {
    std::vector<Output> outputs;
    if (o.csv) outputs.push_back({"--csv", *o.csv});
    if (o.svg) outputs.push_back({"--svg", *o.svg});
    if (o.anillo) outputs.push_back({"--anillo", *o.anillo});

    // What the run writes, with the words that name it in a message.
    struct Written {
        std::string who, name;  // "--csv" and "t.csv"; standard output has no name
        Lugar place;
        std::string what() const { return name.empty() ? who : who + " " + name; }
    };
    std::vector<Written> written;
    if (const std::optional<Lugar> out = lugar_de(STDOUT_FILENO)) {
        written.push_back({"la salida estandar", "", *out});
    }
    for (const Output& output : outputs) {
        written.push_back({output.option, output.name, lugar_de(output.name)});
    }
    const std::optional<Lugar> input =
        o.results == "-" ? lugar_de(STDIN_FILENO) : lugar_de(o.results);
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i].place == input) {
            throw UsageError(written[i].what() + " es el propio archivo de resultados");
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (written[i].place == written[j].place) {
                throw UsageError(written[j].who + " y " + written[i].who +
                                 " nombran el mismo archivo " + written[i].name);
            }
        }
    }
    return outputs;
}

// Standard output, whose failures are kept until the end: what the run showed is whole only
// when every byte reached its file, as the closing tells last.
int stdout_error = 0;

void show(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() && !stdout_error) {
        stdout_error = errno;
    }
}

int finish(int status) {
    if (std::fflush(stdout) != 0 && !stdout_error) stdout_error = errno;
    if (std::fclose(stdout) != 0 && !stdout_error) stdout_error = errno;
    if (!stdout_error) return status;
    std::fprintf(stderr, "%s: (salida estandar): no se puede escribir: %s\n", program,
                 archivos::texto_de_error(stdout_error).c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Past a file size limit a write fails with an error to report, and a signal that ends the
    // run leaves no temporary file.
    archivos::limpiar_al_terminar();
    Options options;
    std::vector<Output> outputs;
    try {
        options = parse_options(std::vector<std::string>(argv + 1, argv + argc));
        if (!options.help && !options.version) outputs = outputs_of(options);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "%s: %s\n%.*sPara mas informacion: %s --help\n", program, e.what(),
                     int(usage_line.size()), usage_line.data(), program);
        return 2;
    }
    if (options.help) {
        show(help_text);
        return finish(0);
    }
    if (options.version) {
        show(version_text);
        return finish(0);
    }

    const std::string shown = options.results == "-" ? "(entrada estandar)" : options.results;
    const int input = options.results == "-" ? STDIN_FILENO
                                             : ::open(options.results.c_str(), O_RDONLY | O_CLOEXEC);
    std::string bytes;
    const int error = input < 0 ? errno : archivos::leer_acotado(input, largest_results_file, bytes);
    if (input > STDIN_FILENO) ::close(input);
    if (error) {
        std::fprintf(stderr, "%s: %s: no se puede leer: %s\n", program, shown.c_str(),
                     archivos::texto_de_error(error).c_str());
        return 1;
    }
    if (bytes.size() > largest_results_file) {
        std::fprintf(stderr,
                     "%s: %s: el archivo pasa de %zu bytes, el tamano del mayor archivo de "
                     "resultados de plovek (%d nudos interiores)\n",
                     program, shown.c_str(), largest_results_file, NMAX);
        return 1;
    }
    Results results;
    try {
        results = read_results(bytes);
    } catch (const FileError& e) {
        if (e.line() > 0) {
            std::fprintf(stderr, "%s: %s:%d: %s\n", program, shown.c_str(), e.line(), e.what());
        } else {
            std::fprintf(stderr, "%s: %s: %s\n", program, shown.c_str(), e.what());
        }
        return 1;
    }

    const Analysis analysis = analyse(results);
    show(summary_text(results, analysis, shown, options.kv));

    int status = 0;
    for (const auto& [option, name] : outputs) {
        if (option == "--anillo" && !analysis.echo_carries) {
            std::fprintf(stderr,
                         "%s: %s: no se escribe: el eco de %s tiene pocas cifras para CA, CT y CC, "
                         "que no dan los potenciales del listado; use en los datos una unidad que "
                         "se imprima (pF, o por unidad de CA)\n",
                         program, name.c_str(), shown.c_str());
            status = 1;
            continue;
        }
        const std::string contents = option == "--csv"   ? csv_table(results)
                                     : option == "--svg" ? svg_chart(results, analysis)
                                                         : ring_data(results, shown);
        const archivos::Salida output{name, contents};
        if (const auto failure = archivos::escribir_enteros({&output, 1})) {
            std::fprintf(stderr, "%s: %s\n", program, archivos::mensaje(*failure).c_str());
            status = 1;
        }
    }
    return finish(status);
}
