// ENDRUN: the end-of-run lines on the console and the closing of the two units.
#include "recordio/recordio.h"
#include "setup/setup.h"
#include "setup/source-unit.h"

namespace setup {

void ENDRUN(const std::int32_t& IUIN, const std::int32_t& IUOUT,
            [[maybe_unused]] const std::int32_t& IUOUT2, const Name& FNIN, const Name& FNOUT,
            [[maybe_unused]] const Name& FNOUT2) {
    using recordio::console_unit, recordio::item;
    at(170);
    recordio::write_list(console_unit, {item("...")});
    at(171);
    recordio::write_list(console_unit, {item("FIN DE LA EJECUCION DEL PROGRAMA")});
    at(172);
    recordio::write_list(console_unit, {item("     DATOS: "), item(FNIN)});
    at(173);
    recordio::write_list(console_unit, {item("RESULTADOS: "), item(FNOUT)});
    at(174);
    recordio::close(IUIN);
    at(175);
    recordio::close(IUOUT);
}

}  // namespace setup
