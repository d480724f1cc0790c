// The command line of plovek-informe: the results file, the files to make and the voltage.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace informe {

struct Options {
    std::string results;
    std::optional<std::string> csv, svg, anillo;
    std::optional<float> kv;  // line-to-earth voltage in kV
    bool help = false, version = false;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the arguments after the program name. `--csv FILE` and `--csv=FILE` are the same; `--`
// ends the options. With --help or --version nothing else is required. Throws UsageError.
Options parse_options(const std::vector<std::string>& args);

inline constexpr std::string_view version_text = "plovek-informe (PLOVEK) 1.0\n";
inline constexpr std::string_view usage_line =
    "Uso: plovek-informe RESULTADOS [--kv TENSION] [--csv ARCHIVO] [--svg ARCHIVO] "
    "[--anillo ARCHIVO]\n";
extern const std::string_view help_text;

}  // namespace informe
