// What a field solve may take of its host: the control groups' limits read from trees of their
// files, the memory a run may use, and a run's results the same bit for bit.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "campo/cadena.h"
#include "campo/recursos.h"
#include "support/sandbox.h"

namespace {

using testing_support::TempDir;

// A control group's file under the tree's root, its folders made.
void escribir(const TempDir& raiz, const std::string& ruta, const std::string& texto) {
    std::filesystem::create_directories((raiz.path() / ruta).parent_path());
    raiz.write(ruta, texto);
}

TEST(Recursos, ElLimiteDeUnGrupoEsElMenorDelGrupoYLosDeEncimaMenosLoQueTienenLosDemas) {
    struct Archivo {
        std::string ruta, texto;
    };
    struct Caso {
        const char* que;
        std::string grupos;
        std::vector<Archivo> archivos;
        double propia_gb;
        std::optional<double> esperado_gb;
    };
    const std::vector<Caso> casos{
        {"version 2 con limite y sin otros miembros", "0::/trabajo\n",
         {{"trabajo/memory.max", "4000000000\n"}, {"trabajo/memory.stat", "anon 500000000\nfile 9000000000\n"}}, 0.5, 4.0},
        {"version 2: lo que tienen los demas se resta, no la cache", "0::/trabajo\n",
         {{"trabajo/memory.max", "4000000000\n"}, {"trabajo/memory.stat", "anon 1500000000\nfile 9000000000\n"}}, 0.5, 3.0},
        {"version 2 sin limite", "0::/trabajo\n", {{"trabajo/memory.max", "max\n"}}, 0, std::nullopt},
        {"version 2: el limite de un grupo de encima vale", "0::/a/b\n",
         {{"a/memory.max", "2000000000\n"}, {"a/b/memory.max", "max\n"}}, 0, 2.0},
        {"version 1 con su controlador de memoria", "9:pids:/\n4:memory:/tareas/t1\n0::/\n",
         {{"memory/tareas/t1/memory.limit_in_bytes", "3000000000\n"}, {"memory/tareas/t1/memory.stat", "cache 1\ntotal_rss 1000000000\n"}},
         1.0, 3.0},
        {"version 1: el mayor valor del nucleo es sin limite", "4:cpu,memory:/t\n",
         {{"memory/t/memory.limit_in_bytes", "9223372036854771712\n"}, {"memory/memory.limit_in_bytes", "9223372036854771712\n"}}, 0,
         std::nullopt},
        {"un controlador que no es de memoria no cuenta", "3:cpuset:/t\n", {{"memory/t/memory.limit_in_bytes", "1000\n"}}, 0,
         std::nullopt},
        {"sin grupos", "", {}, 0, std::nullopt},
    };
    for (const Caso& c : casos) {
        const TempDir raiz;
        for (const Archivo& a : c.archivos) escribir(raiz, a.ruta, a.texto);
        const std::optional<double> gb = campo::limite_de_grupos_gb(c.grupos, raiz.path(), c.propia_gb);
        ASSERT_EQ(gb.has_value(), c.esperado_gb.has_value()) << c.que;
        if (gb) {
            EXPECT_NEAR(*gb, *c.esperado_gb, 1e-9) << c.que;
        }
    }
}

TEST(Recursos, LaMemoriaQuePuedeUsarLaEjecucionIncluyeLaQueYaTiene) {
    const std::optional<double> memoria = campo::memoria_disponible_gb();
    const std::optional<double> residente = campo::memoria_residente_gb();
    ASSERT_TRUE(memoria && residente);
    EXPECT_GT(*residente, 0);
    EXPECT_GT(*memoria, *residente);
}

// A string of one disc under a short cross-arm, whose curved nodes the mesher's optimisation
// moves (the thin glass over the pin), solved twice in one process: the same Maxwell matrix to
// the last bit.
TEST(Recursos, UnaCadenaEn3DResueltaDosVecesDaLaMismaMatrizBitABit) {
    campo::CadenaDeDiscos discos;
    discos.aisladores = 1;
    discos.cruceta = campo::Cruceta{};
    discos.cruceta->largo = 600;
    campo::Opciones opciones;
    opciones.malla = campo::Malla::gruesa;
    const campo::ResultadoCadena a = campo::resolver_cadena(discos, opciones);
    const campo::ResultadoCadena b = campo::resolver_cadena(discos, opciones);
    ASSERT_FALSE(a.campo.maxwell_pF.empty());
    EXPECT_EQ(a.campo.malla.nodos, b.campo.malla.nodos);
    for (std::size_t i = 0; i < a.campo.maxwell_pF.size(); ++i)
        for (std::size_t j = 0; j < a.campo.maxwell_pF.size(); ++j)
            EXPECT_EQ(a.campo.maxwell_pF[i][j], b.campo.maxwell_pF[i][j]) << i << ", " << j;
}

}  // namespace
