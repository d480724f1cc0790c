// OPNRUN: the start-up dialog on the console and the opening of the two units.
#include "recordio/recordio.h"
#include "setup/formats.h"
#include "setup/setup.h"

namespace setup {
namespace {

const Name default_results_name("XX.TXT");

// What a name answer holds beyond the 36 columns of a name, as far as it is looked at.
recordio::Text<256> beyond_name;

// A name answer that does not fit a name is refused with a console line, and the question is
// asked again: no file of a cut name is ever opened.
bool name_fits(const Name& name, int line) {
    using recordio::item;
    const bool nul = name.view().find('\0') != std::string_view::npos ||
                     beyond_name.view().find('\0') != std::string_view::npos;
    if (nul) {
        recordio::write_list(SUBIMP(line), recordio::console_unit,
                             {item("  nombre no valido: contiene un caracter nulo")});
        return false;
    }
    if (!recordio::is_blank(beyond_name)) {
        recordio::write_list(SUBIMP(line), recordio::console_unit,
                             {item("  nombre demasiado largo: mas de 36 caracteres")});
        return false;
    }
    return true;
}

}  // namespace

void OPNRUN(std::int32_t& IREP, const std::int32_t& IUIN, const std::int32_t& IUOUT,
            [[maybe_unused]] const std::int32_t& IUOUT2, Name& FNIN, Name& FNOUT,
            [[maybe_unused]] Name& FNOUT2, const Name (&TITLE)[2]) {
    using recordio::console_unit, recordio::item;
    do {
        recordio::write(SUBIMP(129), console_unit, banner_fmt, {item(TITLE[0]), item(TITLE[1])});
        recordio::read(SUBIMP(136), console_unit, name_fmt, {item(FNIN), item(beyond_name)});
    } while (!name_fits(FNIN, 137) || recordio::is_blank(FNIN));

    do {
        recordio::write(SUBIMP(139), console_unit, results_prompt_fmt);
        recordio::read(SUBIMP(144), console_unit, name_fmt, {item(FNOUT), item(beyond_name)});
    } while (!name_fits(FNOUT, 145));
    if (recordio::is_blank(FNOUT)) FNOUT = default_results_name;

    for (;;) {
        recordio::write(SUBIMP(154), console_unit, menu_fmt);
        std::int16_t status = recordio::read(SUBIMP(161), console_unit, style_fmt, {item(IREP)},
                                             {.error_return = true});
        if (status == 0) break;
        // Input that is not a terminal cannot go on after its end: the read is made once more
        // without the error return, so that the end of file is reported as at the name questions.
        if (status == -1 && !recordio::console_is_terminal()) {
            recordio::read(SUBIMP(161), console_unit, style_fmt, {item(IREP)});
            break;
        }
    }

    recordio::write_list(SUBIMP(162), console_unit, {item("...")});
    recordio::open(SUBIMP(163), IUIN, FNIN.view(), recordio::Use::input);
    recordio::open(SUBIMP(164), IUOUT, FNOUT.view(), recordio::Use::output);
}

}  // namespace setup
