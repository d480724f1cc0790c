// OPNRUN: the start-up dialog on the console and the opening of the two units.
#include "recordio/recordio.h"
#include "setup/formats.h"
#include "setup/setup.h"

namespace setup {
namespace {

const Name default_results_name("XX.TXT");

}  // namespace

void OPNRUN(std::int32_t& IREP, const std::int32_t& IUIN, const std::int32_t& IUOUT,
            [[maybe_unused]] const std::int32_t& IUOUT2, Name& FNIN, Name& FNOUT,
            [[maybe_unused]] Name& FNOUT2, const Name (&TITLE)[2]) {
    using recordio::console_unit, recordio::item;
    do {
        recordio::write(SUBIMP(129), console_unit, banner_fmt, {item(TITLE[0]), item(TITLE[1])});
        recordio::read(SUBIMP(136), console_unit, name_fmt, {item(FNIN)});
    } while (recordio::is_blank(FNIN));

    recordio::write(SUBIMP(139), console_unit, results_prompt_fmt);
    recordio::read(SUBIMP(144), console_unit, name_fmt, {item(FNOUT)});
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
    recordio::open(SUBIMP(163), IUIN, FNIN.view());
    recordio::open(SUBIMP(164), IUOUT, FNOUT.view());
}

}  // namespace setup
