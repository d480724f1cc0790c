// ENDRUN: the end-of-run lines on the console and the closing of the two units.
#include "recordio/recordio.h"
#include "setup/setup.h"

namespace setup {

void ENDRUN(const std::int32_t& IUIN, const std::int32_t& IUOUT,
            [[maybe_unused]] const std::int32_t& IUOUT2, const Name& FNIN, const Name& FNOUT,
            [[maybe_unused]] const Name& FNOUT2) {
    using recordio::console_unit, recordio::item;
    recordio::write_list(SUBIMP(170), console_unit, {item("...")});
    recordio::write_list(SUBIMP(171), console_unit, {item("FIN DE LA EJECUCION DEL PROGRAMA")});
    recordio::write_list(SUBIMP(172), console_unit, {item("     DATOS: "), item(FNIN)});
    recordio::write_list(SUBIMP(173), console_unit, {item("RESULTADOS: "), item(FNOUT)});
    recordio::close(SUBIMP(174), IUIN);
    recordio::close(SUBIMP(175), IUOUT);
}

}  // namespace setup
