// plovek-informe: reads a results file of plovek and shows the string efficiency and the most
// and least stressed insulator, and makes on request a table, a bar chart and a grading-ring
// data file.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "informe/analysis.h"
#include "informe/options.h"
#include "informe/results-file.h"

namespace {

using namespace informe;

constexpr const char* program = "plovek-informe";

// The reason a file cannot be used, in the program's words for the usual ones.
const char* system_error_text(int error) {
    switch (error) {
    case ENOENT: return "no existe";
    case EACCES: return "permiso denegado";
    case EISDIR: return "es un directorio";
    case ENOSPC: return "no queda espacio en el disco";
    default: return std::strerror(error);
    }
}

bool read_all(const std::string& name, std::string& bytes) {
    std::FILE* f = name == "-" ? stdin : std::fopen(name.c_str(), "rb");
    if (!f) return false;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
    const bool ok = !std::ferror(f);
    const int error = errno;
    if (f != stdin) std::fclose(f);
    errno = error;
    return ok;
}

bool write_all(const std::string& name, const std::string& bytes) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const int error = errno;
    const bool closed = std::fclose(f) == 0;
    if (!written) errno = error;
    return written && closed;
}

// Two names of one file, as far as the file system tells.
bool same_file(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec)) return true;
    const auto full = [&ec](const std::string& name) {
        return std::filesystem::weakly_canonical(std::filesystem::absolute(name, ec), ec);
    };
    const auto ca = full(a), cb = full(b);
    return ec ? a == b : ca == cb;
}

// The files to make, with the option that names each; none may be the results file or
// another of them.
std::vector<std::pair<std::string, std::string>> outputs_of(const Options& o) {
    std::vector<std::pair<std::string, std::string>> outputs;
    if (o.csv) outputs.emplace_back("--csv", *o.csv);
    if (o.svg) outputs.emplace_back("--svg", *o.svg);
    if (o.anillo) outputs.emplace_back("--anillo", *o.anillo);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (o.results != "-" && same_file(outputs[i].second, o.results)) {
            throw UsageError(outputs[i].first + " " + outputs[i].second +
                             " es el propio archivo de resultados");
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (same_file(outputs[i].second, outputs[j].second)) {
                throw UsageError(outputs[j].first + " y " + outputs[i].first +
                                 " nombran el mismo archivo " + outputs[i].second);
            }
        }
    }
    return outputs;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::vector<std::pair<std::string, std::string>> outputs;
    try {
        options = parse_options(std::vector<std::string>(argv + 1, argv + argc));
        if (!options.help && !options.version) outputs = outputs_of(options);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "%s: %s\n%.*sPara mas informacion: %s --help\n", program, e.what(),
                     int(usage_line.size()), usage_line.data(), program);
        return 2;
    }
    if (options.help) {
        std::fwrite(help_text.data(), 1, help_text.size(), stdout);
        return 0;
    }
    if (options.version) {
        std::fwrite(version_text.data(), 1, version_text.size(), stdout);
        return 0;
    }

    const std::string shown = options.results == "-" ? "(entrada estandar)" : options.results;
    std::string bytes;
    if (!read_all(options.results, bytes)) {
        std::fprintf(stderr, "%s: %s: no se puede leer: %s\n", program, shown.c_str(),
                     system_error_text(errno));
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
    const std::string summary = summary_text(results, analysis, shown, options.kv);
    std::fwrite(summary.data(), 1, summary.size(), stdout);

    int status = 0;
    for (const auto& [option, name] : outputs) {
        const std::string contents = option == "--csv"   ? csv_table(results)
                                     : option == "--svg" ? svg_chart(results, analysis)
                                                         : ring_data(results, shown);
        if (!write_all(name, contents)) {
            std::fprintf(stderr, "%s: %s: no se puede escribir: %s\n", program, name.c_str(),
                         system_error_text(errno));
            status = 1;
        }
    }
    if (std::fflush(stdout) != 0) status = 1;
    return status;
}
