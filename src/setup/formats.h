// The formats of the run set-up: the prompts of the start-up dialog, the reads of its answers,
// and the first-character read of the data-line filter.
#pragma once

#include "recordio/format-compile.h"

namespace setup {

// The banner and the question for the input data file, with the two title lines.
inline constexpr auto& banner_fmt = recordio::format<
    "(////' SE EJECUTA EL PROGRAMA:'/' ',A36,' ',A36/"
    "' -------------------------------------------------------------'/"
    "' INDICAR EL ARCHIVO DE DATOS DE ENTRADA EVIDENCIANDO EL'/"
    "' CAMINO Y EL DISKETTE SI NECESARIO,'/' EJEMPLO => A:ENTRADA.DAT'/' =>')">;
// The question for the results destination.
inline constexpr auto& results_prompt_fmt = recordio::format<
    "(/' INDICAR EL ARCHIVO DE SALIDA CAMINO Y DISKETTE'/"
    "' EJEMPLO => A:SALIDA.TXT, O LA IMPRESORA => PRN, O LA'/"
    "' PANTALLA => CON, O ARCHIVO NULO => NUL'/' =>')">;
// The report-style menu.
inline constexpr auto& menu_fmt = recordio::format<
    "(/' Fija el tipo de informe:'/"
    "'    0 tabla con valores separados por punto y coma'/"
    "'    1 texto encabezado solo en la primera hoja'/"
    "'    2 texto encabezado en todas las hojas'/' =>')">;
// A file-name answer: the 36 columns of a name and what the answer holds beyond them; and the
// one-digit answer to the menu.
inline constexpr auto& name_fmt = recordio::format<"(A36, A)">;
inline constexpr auto& style_fmt = recordio::format<"(I1)">;
// The first character of a line of the data file.
inline constexpr auto& first_character_fmt = recordio::format<"(1A1)">;

}  // namespace setup
