// OPNRUN: the start-up dialog on the console and the opening of the two units.
#include "recordio/recordio.h"
#include "setup/formats.h"
#include "setup/setup.h"
#include "setup/source-unit.h"

namespace setup {
namespace {

const Name default_results_name("XX.TXT");

}  // namespace

void OPNRUN(std::int32_t& IREP, const std::int32_t& IUIN, const std::int32_t& IUOUT,
            [[maybe_unused]] const std::int32_t& IUOUT2, Name& FNIN, Name& FNOUT,
            [[maybe_unused]] Name& FNOUT2, const Name (&TITLE)[2]) {
    using recordio::console_unit, recordio::item;
    do {
        at(129);
        recordio::write(console_unit, banner_fmt, {item(TITLE[0]), item(TITLE[1])});
        at(136);
        recordio::read(console_unit, name_fmt, {item(FNIN)});
        at(137);
    } while (recordio::is_blank(FNIN));

    at(139);
    recordio::write(console_unit, results_prompt_fmt);
    at(144);
    recordio::read(console_unit, name_fmt, {item(FNOUT)});
    at(145);
    if (recordio::is_blank(FNOUT)) FNOUT = default_results_name;

    for (;;) {
        at(154);
        recordio::write(console_unit, menu_fmt);
        at(161);
        std::int16_t status =
            recordio::read(console_unit, style_fmt, {item(IREP)}, {.error_return = true});
        if (status == 0) break;
        // Input that is not a terminal cannot go on after its end: the read is made once more
        // without the error return, so that the end of file is reported as at the name questions.
        if (status == -1 && !recordio::console_is_terminal()) {
            recordio::read(console_unit, style_fmt, {item(IREP)});
            break;
        }
    }

    at(162);
    recordio::write_list(console_unit, {item("...")});
    at(163);
    recordio::open(IUIN, FNIN.view());
    at(164);
    recordio::open(IUOUT, FNOUT.view());
}

}  // namespace setup
