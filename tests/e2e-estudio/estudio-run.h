// Runs the real plovek-estudio with its arguments in a temporary directory.
#pragma once

#include <string>
#include <vector>

#include "support/child.h"

namespace e2e {

inline testing_support::ChildResult estudio(const testing_support::TempDir& dir,
                                            const std::vector<std::string>& argumentos) {
    testing_support::ChildOptions opciones;
    opciones.executable = PLOVEK_ESTUDIO_EXE;
    opciones.arguments = argumentos;
    return testing_support::run_child(dir, opciones);
}

}  // namespace e2e
