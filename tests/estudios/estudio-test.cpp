// The studies as one unit: each refusal comes from the engine's check for that study, and what
// each study computes and adds against closed forms of the uniform string.
#include <gtest/gtest.h>

#include <cmath>

#include "cadena/red.h"
#include "support/forma-cerrada.h"
#include "estudios/estudio.h"

namespace {

using estudios::Estudio;

// Builds a string of n equal insulators in per unit. Each C is 1.0, so m serves both as the ratio
// and as the value of each CT. A string of n insulators has n - 1 inner nodes: uniforme(3, 0.1)
// gives three C but CT = {0.1, 0.1}. n must be at least 1, because the cast of n - 1 would wrap to
// a huge size.
cadena::Caso uniforme(int n, double m, std::optional<double> kv = std::nullopt) {
    cadena::Caso c;
    c.unidad = cadena::Unidad::pu;
    c.C.assign(static_cast<std::size_t>(n), 1.0);
    c.m = m;
    c.CT.assign(static_cast<std::size_t>(n - 1), m);
    c.CC.assign(static_cast<std::size_t>(n - 1), 0.0);
    c.tension_kv = kv;
    return c;
}

// Keeps the order of the data and also the empty keys, so a single comparison in the tests fixes
// which entries a study adds, where they stand and where an entry without a key falls.
std::vector<std::string> claves(const estudios::Resultado& r) {
    std::vector<std::string> v;
    for (const auto& d : r.datos) v.push_back(d.clave);
    return v;
}

TEST(Estudio, EveryStudyRefusesWhatItCannotTake) {
    cadena::Caso fuga = uniforme(3, 0.1);
    fuga.unidad = cadena::Unidad::pF;
    fuga.G.assign(3, 1e-7);
    cadena::Barrido barrido;
    barrido.ejes.push_back({cadena::Parametro::aisladores, std::vector<double>{2, 3}});
    // The last C differs from the others, so the string has no single value of C to repeat when
    // its number of insulators changes.
    cadena::Caso graduada = uniforme(3, 0.1);
    graduada.C[2] = 2.0;
    // The voltage is given here so that its lack cannot be the reason of the refusal: the row is
    // then refused for its uneven C.
    cadena::Caso graduada_con_tension = graduada;
    graduada_con_tension.tension_kv = 100.0;
    // Nodes 0 to 3 joined by three links of 1.0 in series, plus two of 0.1 that each skip a node.
    const cadena::Acoplamiento escalera[] = {{0, 1, 1.0}, {1, 2, 1.0}, {2, 3, 1.0}, {0, 2, 0.1}, {1, 3, 0.1}};
    const cadena::Caso red = cadena::con_red(uniforme(3, 0.1), 3, escalera);
    using cadena::Culpa;
    struct Fila {
        cadena::Caso caso;
        Estudio estudio;
        std::string quien, texto;
        Culpa culpa;
    };
    // The bad values sit close to what is accepted: 9 insulators have 8 inner nodes, so K = 9 is
    // one too many. In {2, 10} the insulator 10 is the second entry, hence fallados(2). The fit
    // with tolerance 150 gets nine measurements, so that their count is not what is refused.
    const Fila filas[] = {
        {fuga, estudios::Anillo{}, "G", "con fuga (G) no hay anillo capacitivo que iguale un reparto resistivo", Culpa::caso},
        {uniforme(9, 0.1), estudios::AnilloParcial{9}, "K", "K debe estar entre 1 y 8 (los nudos interiores), no 9",
         Culpa::estudio},
        {uniforme(9, 0.1), estudios::Fallados{{2, 10}}, "fallados(2)",
         "el aislador 10 no existe: la cadena tiene los aisladores 1 a 9", Culpa::estudio},
        {uniforme(9, 0.1), estudios::AisladoresPara{20}, "tension_kv", "necesita la tension de la linea", Culpa::tension},
        {graduada_con_tension, estudios::AisladoresPara{20}, "C", "necesita un unico valor de C, CT, CC y G para toda la cadena",
         Culpa::caso},
        {uniforme(9, 0.1), estudios::Ajuste{{1, 2}, {}}, "medidas", "medidas debe tener 9 valores, no 2", Culpa::medidas},
        {uniforme(9, 0.1), estudios::Ajuste{std::vector<double>(9, 1.0 / 9), {false, 150}}, "tolerancia",
         "tolerancia es un porcentaje de 0 a 100", Culpa::estudio},
        {uniforme(2, 0.1), estudios::Ajuste{{0.5, 0.5}, {}}, "aisladores",
         "el ajuste de m necesita al menos 3 aisladores, no 2", Culpa::caso},
        {graduada, estudios::Barrido{barrido, {}}, "barrido",
         "aisladores no puede barrerse en un caso cuyos valores cambian a lo largo de la cadena", Culpa::estudio},
        {red, estudios::Ajuste{{0.4, 0.3, 0.3}, {}}, "acoplamientos",
         "no se aplica a un caso dado como red (acoplamientos): m y CC son valores de la escalera, no de una red",
         Culpa::red},
    };
    // The assertion on d must come first, since the lines after it read through the optional.
    for (const Fila& f : filas) {
        const auto d = estudios::comprobar(f.caso, f.estudio);
        ASSERT_TRUE(d) << f.texto;
        EXPECT_EQ(cadena::quien(*d), f.quien);
        EXPECT_EQ(d->texto, f.texto);
        EXPECT_EQ(d->culpa, f.culpa) << f.texto;
    }
    // The same check accepts the extremes for nine insulators: K = 8 and failures at both ends, 1
    // and 9.
    for (const Estudio& e : {Estudio{estudios::Sencillo{}}, Estudio{estudios::Anillo{}}, Estudio{estudios::AnilloParcial{8}},
                             Estudio{estudios::Fallados{{1, 9}}}}) {
        EXPECT_EQ(estudios::comprobar(uniforme(9, 0.1), e), std::nullopt) << e.index();
    }
}

// The top insulator of a uniform string with earth capacitance only takes 1 - X(n-1).
double peor(int n, double m) { return 1.0 - referencia::potencial_uniforme(n, m, n - 1); }

TEST(Estudio, TheRingGivesEachOneNthAndTheEfficiencyWithout) {
    const int n = 12;
    const double m = 0.08;
    const auto r = estudios::calcular(uniforme(n, m), estudios::Anillo{});
    EXPECT_EQ(claves(r), (std::vector<std::string>{"anillo_CC", "anillo_realizable", "", "eficiencia_sin_anillo"}));
    EXPECT_NEAR(r.analisis.eficiencia, 1.0, 1e-12);
    const auto* sin = estudios::buscar(r.datos, "eficiencia_sin_anillo");
    ASSERT_NE(sin, nullptr);
    // The efficiency is the mean share 1/n over the worst share. With the ring both are 1/12,
    // which gives 1; without it the worst share is that of the top insulator.
    EXPECT_NEAR(std::get<double>(sin->valor.v), 1.0 / (n * peor(n, m)), 1e-12);
    EXPECT_TRUE(r.avisos.empty());
    // CC(k) = k m / (n - k) for equal C.
    const auto& CC = std::get<estudios::Valor::Lista>(estudios::buscar(r.datos, "anillo_CC")->valor.v);
    ASSERT_EQ(CC.size(), std::size_t(n - 1));
    // Follows from the charge balance at node k held at k/n: m k/n to earth equals CC(k)(1 - k/n)
    // from the line. With n = 12 and m = 0.08, CC(1) is 0.08/11 and CC(11) is 0.88.
    for (int k = 1; k < n; ++k) {
        EXPECT_DOUBLE_EQ(std::get<estudios::Capacitancia>(CC[std::size_t(k - 1)].v).valor, k * m / (n - k)) << k;
    }
}

TEST(Estudio, InsulatorsForALimitResizeTheCaseToTheFewestThatSuffice) {
    const double m = 0.05, kv = 127.0, limite = 30.0;
    // Counts up to the first length whose top insulator stays within the limit: five insulators
    // leave about 32.3 kV on it, six about 29.6 kV, so six suffice. The cap is needed because the
    // top share never falls below 0.2 for this m (25.4 kV), and a limit under that would loop
    // forever.
    int esperado = 1;
    while (esperado < 1000 && peor(esperado, m) * kv > limite * (1 + 1e-12)) ++esperado;
    ASSERT_LT(esperado, 1000);
    // The case starts with 2 insulators, so the length checked next can only come from the study.
    const auto r = estudios::calcular(uniforme(2, m, kv), estudios::AisladoresPara{limite});
    EXPECT_EQ(r.caso.aisladores(), esperado);
    EXPECT_NEAR(r.analisis.mas_solicitado.tension_pu, peor(esperado, m), 1e-12);
    ASSERT_EQ(claves(r), std::vector<std::string>{"aisladores_para"});
    const auto& o = std::get<estudios::Valor::Objeto>(r.datos[0].valor.v);
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(o[0].clave, "kv_max");
    EXPECT_EQ(std::get<double>(o[0].valor.v), limite);
    EXPECT_EQ(o[1].clave, "aisladores");
    EXPECT_EQ(std::get<int>(o[1].valor.v), esperado);
}

// Measurements of the model itself: the fit finds its m, no suspect, and so adds no failed
// insulators; with one insulator measured at zero, that one is failed and the healthy string's
// worst is given.
TEST(Estudio, AFitAddsTheFailedInsulatorsOnlyWhenItFindsSuspects) {
    const auto modelo = estudios::calcular(uniforme(8, 0.07, 100.0), estudios::Sencillo{});
    std::vector<double> medidas;
    for (double v : modelo.solucion.tension) medidas.push_back(100.0 * v);
    // The case carries m = 0.3 while the measurements come from 0.07, so they do not match the
    // case's own m. They are in kV, the shares times the 100 kV of the case.
    const auto limpio = estudios::calcular(uniforme(8, 0.3, 100.0), estudios::Ajuste{medidas, {}});
    EXPECT_EQ(claves(limpio), (std::vector<std::string>{"ajuste", ""}));
    // Index 2 is the third insulator; its solved voltage is then compared with exactly zero.
    medidas[2] = 0.0;
    const auto sospechoso = estudios::calcular(uniforme(8, 0.3, 100.0), estudios::Ajuste{medidas, {}});
    EXPECT_EQ(claves(sospechoso), (std::vector<std::string>{"fallados", "mas_solicitado_sin_fallo", "ajuste", ""}));
    EXPECT_EQ(sospechoso.solucion.tension[2], 0.0);
}

TEST(Estudio, ACombinationOfASweepIsItsCaseWithItsValues) {
    cadena::Barrido b;
    b.ejes.push_back({cadena::Parametro::aisladores, std::vector<double>{2, 4, 6}});
    b.ejes.push_back({cadena::Parametro::m, std::vector<double>{0, 0.1, 0.2}});
    // The combination gives one value per axis in the order the axes were added: 4 insulators,
    // then m = 0.1. They replace the 3 and 0.5 of the base case, and r.barrido returns them with
    // their names.
    const auto r = estudios::calcular(uniforme(3, 0.5), estudios::Barrido{b, {4, 0.1}});
    EXPECT_EQ(r.caso.aisladores(), 4);
    EXPECT_NEAR(r.analisis.mas_solicitado.tension_pu, peor(4, 0.1), 1e-12);
    EXPECT_EQ(r.barrido, (std::vector<std::pair<std::string, double>>{{"aisladores", 4}, {"m", 0.1}}));
    EXPECT_TRUE(r.datos.empty());
}

}  // namespace
