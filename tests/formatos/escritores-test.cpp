// The writers: JSON Lines and the table read back to the very doubles of the solution, the
// text's rounding, and a chart whose series follow the voltages.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "estudios/estudio.h"
#include "formatos/escritores.h"

namespace {

using estudios::Resultado;

// The capacitances come in nF and are kept in farads, as unidad only names the unit for display. C
// needs at least one value: CT and CC take C.size() - 1 entries, one per joint, and an empty C
// would wrap that size. Five values of C give four joints, each with the same CT and with CC at
// zero.
cadena::Caso caso(std::string titulo, std::vector<double> C, double CT, std::optional<double> kv) {
    cadena::Caso c;
    c.titulo = std::move(titulo);
    c.unidad = cadena::Unidad::nF;
    c.C = std::move(C);
    for (double& v : c.C) v *= 1e-9;
    c.CT.assign(c.C.size() - 1, CT * 1e-9);
    c.CC.assign(c.C.size() - 1, 0.0);
    c.tension_kv = kv;
    return c;
}

// The order matters, since other tests pick a case by its index. Case 0 has five insulators and a
// voltage of 127 kV; case 1 has four, no voltage and the ring study. Its title holds quotes and a
// semicolon so that the JSON, table and chart writers must each escape or quote it.
std::vector<Resultado> dos_casos() {
    return {estudios::calcular(caso("sin anillo", {3, 2.5, 2, 1.5, 1}, 0.3, 127.0), estudios::Sencillo{}),
            estudios::calcular(caso("con \"anillo\"; ya", {1, 2, 2, 2}, 0.1, std::nullopt), estudios::Anillo{})};
}

TEST(JsonLines, EveryNumberReadsBackAsTheSameDouble) {
    const auto resultados = dos_casos();
    const std::string texto = formatos::json_lines(resultados);
    std::size_t inicio = 0;
    for (const Resultado& r : resultados) {
        // Each object must fill one line and end with a line feed, the last one included; inicio
        // then moves just past it.
        const std::size_t fin = texto.find('\n', inicio);
        ASSERT_NE(fin, std::string::npos);
        const auto o = nlohmann::json::parse(texto.substr(inicio, fin - inicio));
        inicio = fin + 1;
        EXPECT_EQ(o["titulo"], r.caso.titulo);
        EXPECT_EQ(o["aisladores"], r.caso.aisladores());
        EXPECT_EQ(o["unidad"], "nF");
        // Exact equality is meant here: a writer that rounds to fewer digits than a double needs
        // fails.
        EXPECT_EQ(o["tension_pu"].get<std::vector<double>>(), r.solucion.tension);
        EXPECT_EQ(o["potencial_pu"].get<std::vector<double>>(), r.solucion.potencial);
        EXPECT_EQ(o["eficiencia"].get<double>(), r.analisis.eficiencia);
        EXPECT_EQ(o["mas_solicitado"]["aislador"], r.analisis.mas_solicitado.aislador);
        EXPECT_EQ(o["mas_solicitado"]["tension_pu"].get<double>(), r.analisis.mas_solicitado.tension_pu);
        EXPECT_EQ(o["menos_solicitado"]["aislador"], r.analisis.menos_solicitado.aislador);
        EXPECT_EQ(o.contains("tension_kv"), r.caso.tension_kv.has_value());
        if (r.caso.tension_kv) {
            EXPECT_EQ(o["tension_fase_tierra_kv"].get<double>(), 127.0);
            const auto kv = o["tension_kv"].get<std::vector<double>>();
            ASSERT_EQ(kv.size(), r.solucion.tension.size());
            // The product is compared exactly too, so the writer has to form it as one
            // multiplication of the double by 127. Another order of operations could differ in the
            // last bit.
            for (std::size_t k = 0; k < kv.size(); ++k) EXPECT_EQ(kv[k], r.solucion.tension[k] * 127.0);
        }
        // The key follows the study's own data: the ring case carries it and the simple one does
        // not.
        EXPECT_EQ(o.contains("anillo_CC"), estudios::buscar(r.datos, "anillo_CC") != nullptr);
    }
    // Nothing may follow the last object, so a stray line or an unended one shows up here.
    EXPECT_EQ(inicio, texto.size());
}

// Every real in the text is the shortest one that reads back to its double: with some 60,000
// numbers the serializer's own form is longer for a few dozen of them.
TEST(JsonLines, EveryRealIsTheShortestThatReadsBack) {
    // The sine makes the capacitances differ from one insulator to the next, so the voltages take
    // many different digit patterns.
    std::vector<double> C(20000);
    for (std::size_t k = 0; k < C.size(); ++k) C[k] = 30.0 + std::sin(double(k));
    const auto r = estudios::calcular(caso("largo", C, 0.003, 765.0 / std::sqrt(3.0)), estudios::Sencillo{});
    const std::string texto = formatos::json_lines(std::span(&r, 1));
    std::size_t reales = 0;
    for (std::size_t i = 0; i < texto.size();) {
        // The text is scanned without parsing it, because a parser would hide how each number was
        // written. The title has no digit or hyphen, so it cannot be taken for a number.
        const std::size_t inicio = texto.find_first_of("-0123456789", i);
        if (inicio == std::string::npos) break;
        const std::size_t fin = texto.find_first_not_of("-+.eE0123456789", inicio);
        const std::string numero = texto.substr(inicio, fin - inicio);
        i = fin;
        // Whole numbers such as the insulator count have no point or exponent and are passed over.
        if (numero.find_first_of(".eE") == std::string::npos) continue;
        double x = 0;
        std::from_chars(numero.data(), numero.data() + numero.size(), x);
        char corto[32];
        // Without a format argument, to_chars gives the shortest text that reads back to x.
        // Comparing the characters, not the values, refuses a longer form of the same double. 32
        // characters hold any double in this form.
        EXPECT_EQ(numero, std::string(corto, std::to_chars(corto, corto + 32, x).ptr));
        ++reales;
    }
    // Without this count the test would pass on a text where the scan found no reals.
    EXPECT_GT(reales, 60000u);
}

TEST(JsonLines, ARingWithAJointThatCannotBeRealisedShowsNull) {
    const auto r = dos_casos()[1];
    // The study works in farads and the text shows nF, so the finite values below are compared
    // with a small tolerance.
    const auto o = nlohmann::json::parse(formatos::json_lines(std::span(&r, 1)));
    EXPECT_EQ(o["anillo_realizable"], false);
    // (1 x 0.1 + 1 - 2) / 3 < 0 at joint 1; then (k 0.1 + 0) / (4 - k) in nF.
    EXPECT_TRUE(o["anillo_CC"][0].is_null());
    // C is 2 nF on both sides of joints 2 and 3, so only the CT term is left: 0.2 / 2 = 0.1 at
    // joint 2 and 0.3 / 1 = 0.3 at joint 3.
    EXPECT_NEAR(o["anillo_CC"][1].get<double>(), 0.1, 1e-15);
    EXPECT_NEAR(o["anillo_CC"][2].get<double>(), 0.3, 1e-15);
}

// Splits one table line at the semicolons outside quotes and undoes the quoting: "con ""anillo"";
// ya";1 gives con "anillo"; ya and then 1. The line must already be cut at its line end.
std::vector<std::string> campos(const std::string& linea) {
    std::vector<std::string> c;
    std::string actual;
    bool comillas = false;
    for (std::size_t i = 0; i < linea.size(); ++i) {
        const char ch = linea[i];
        // This test has to come before the plain quote below, or a doubled quote would close and
        // reopen the quotes and be lost from the field.
        if (comillas && ch == '"' && i + 1 < linea.size() && linea[i + 1] == '"') {
            actual += '"';
            ++i;
        } else if (ch == '"') {
            comillas = !comillas;
        } else if (ch == ';' && !comillas) {
            c.push_back(std::exchange(actual, ""));
        } else {
            actual += ch;
        }
    }
    // The last field has no semicolon after it. A line that ends in one therefore gives a final
    // empty field, as a case without kV needs.
    c.push_back(actual);
    return c;
}

// The whole text must be one number, with no blanks around it. On a failure x stays NaN, which
// equals nothing, so the caller's comparison fails as well.
double numero(const std::string& t) {
    double x = NAN;
    const auto [fin, error] = std::from_chars(t.data(), t.data() + t.size(), x);
    EXPECT_TRUE(error == std::errc{} && fin == t.data() + t.size()) << "[" << t << "]";
    return x;
}

TEST(Csv, OneRowPerInsulatorThatReadsBackExactly) {
    const auto resultados = dos_casos();
    const std::string texto = formatos::csv(resultados);
    std::vector<std::string> lineas;
    // Only lines closed by a line feed are collected, so a last row without one would make the
    // count below fall short.
    for (std::size_t p = 0, fin; (fin = texto.find('\n', p)) != std::string::npos; p = fin + 1) {
        lineas.push_back(texto.substr(p, fin - p));
    }
    ASSERT_EQ(lineas.size(), 1u + 5u + 4u) << texto;
    EXPECT_EQ(lineas[0], "caso;aislador;tension_pu;potencial_pu;tension_kv");
    std::size_t fila = 1;
    for (const Resultado& r : resultados) {
        // fila runs on across the cases: rows 1 to 5 belong to the first and 6 to 9 to the second.
        for (int k = 1; k <= r.caso.aisladores(); ++k, ++fila) {
            const auto c = campos(lineas[fila]);
            ASSERT_EQ(c.size(), 5u) << lineas[fila];
            EXPECT_EQ(c[0], r.caso.titulo);
            EXPECT_EQ(c[1], std::to_string(k));
            EXPECT_EQ(numero(c[2]), r.solucion.tension[k - 1]);
            // The potentials start with the node before the first insulator, so insulator k has
            // its voltage at k - 1 and its potential at k.
            EXPECT_EQ(numero(c[3]), r.solucion.potencial[k]);
            if (r.caso.tension_kv) {
                EXPECT_EQ(numero(c[4]), r.solucion.tension[k - 1] * *r.caso.tension_kv);
            } else {
                EXPECT_EQ(c[4], "");
            }
        }
    }
}

TEST(Svg, OneSeriesPerCaseAlongItsVoltagesAndOneUniformLinePerLength) {
    const auto resultados = dos_casos();
    const std::string s = formatos::svg(resultados);
    std::vector<std::string> series;
    // The search restarts one character past each match, so a series is not found twice.
    for (std::size_t p = 0; (p = s.find("<polyline class=\"serie\"", p)) != std::string::npos; ++p) {
        series.push_back(s.substr(p, s.find("</polyline>", p) - p));
    }
    ASSERT_EQ(series.size(), 2u);
    for (std::size_t i = 0; i < series.size(); ++i) {
        const auto& v = resultados[i].solucion.tension;
        // Each point is written as x,y and so holds one comma, which makes the commas a count of
        // the points.
        const std::size_t puntos = static_cast<std::size_t>(
            std::count(series[i].begin(), series[i].end(), ',') + 0);
        EXPECT_EQ(puntos, v.size()) << series[i];
        // The highest point of the line (smallest y) is that of the most stressed insulator
        // (others may round to the same point).
        const std::size_t mas = static_cast<std::size_t>(resultados[i].analisis.mas_solicitado.aislador - 1);
        std::vector<double> y;
        const std::string lista = series[i].substr(series[i].find("points=\"") + 8);
        // Each turn reads the number between a comma and the next blank or closing quote; that
        // quote ends the list. In "10,20 30,40" this gives 20 and 40.
        for (std::size_t p = 0; p < lista.size() && lista[p] != '"';) {
            const std::size_t coma = lista.find(',', p), fin = lista.find_first_of(" \"", coma);
            y.push_back(std::stod(lista.substr(coma + 1, fin - coma - 1)));
            p = lista[fin] == '"' ? lista.size() : fin + 1;
        }
        ASSERT_EQ(y.size(), v.size());
        EXPECT_EQ(y[mas], *std::min_element(y.begin(), y.end()));
    }
    EXPECT_NE(s.find("con &quot;anillo&quot;; ya"), std::string::npos);
    // The uniform line is an equal share of the voltage, and its label shows the division for each
    // of the two lengths, five and four.
    EXPECT_NE(s.find("uniforme 100/5 = 20.00 %"), std::string::npos);
    EXPECT_NE(s.find("uniforme 100/4 = 25.00 %"), std::string::npos);
}

// Fewer than 100,000 characters for a million insulators leaves under one character for every ten,
// so the writer cannot draw a point for each. The case is built directly because caso() would
// scale these per-unit values as nF.
TEST(Svg, AMillionInsulatorsMakeASmallChart) {
    cadena::Caso c;
    c.unidad = cadena::Unidad::pu;
    c.C.assign(1000000, 1.0);
    c.CT.assign(999999, 1e-12);
    c.CC.assign(999999, 0.0);
    const auto r = estudios::calcular(c, estudios::Sencillo{});
    EXPECT_LT(formatos::svg(std::span(&r, 1)).size(), 100000u);
}

TEST(Texto, RoundsPerUnitToSixDecimalsPercentToTwoAndKilovoltsToThree) {
    const auto r = dos_casos()[0];
    const std::string t = formatos::texto(std::span(&r, 1));
    const double v = r.solucion.tension[4];
    char fila[128];
    // The row joins the insulator number, the pair of nodes around it and its voltage in three
    // forms. The fifth insulator is at index 4 and lies between nodes 4 and 5.
    std::snprintf(fila, sizeof fila, "        5    4-5  %10.6f  %7.2f  %10.3f\n", v, 100 * v, v * 127.0);
    EXPECT_NE(t.find(fila), std::string::npos) << t;
    EXPECT_TRUE(t.starts_with("Caso:                       sin anillo\nAisladores:                 5\n")) << t;
}

// Every kind of value a study adds, as each writer renders it: a row of the text per datum with
// its label and form, a column of the table, JSON keys in order with capacitances in the case's
// unit, the column left out of a summary, and a datum without a key only in the text.
TEST(Datos, EachWriterRendersEveryKindInOneOrder) {
    using estudios::Capacitancia;
    using estudios::Dato;
    using estudios::Presentacion;
    using estudios::Valor;
    // A voltage of 100 kV makes the expected figures easy to follow: 0.25 pu must show as 25.00 %
    // and 25.000 kV.
    Resultado r = estudios::calcular(caso("datos", {1, 1, 1}, 0.0, 100.0), estudios::Sencillo{});
    Valor::Lista columna;
    columna.push_back({Capacitancia{2e-9}});
    // Three insulators have two joints, so the column holds two values. The empty one must show as
    // a dash in the table and as null in JSON.
    columna.push_back({});
    Valor::Lista lista;
    lista.emplace_back().v = 3;
    lista.emplace_back().v = 1;
    // Replacing whatever the study produced lets the strings below be matched in full.
    r.datos = {
        {"x", {Capacitancia{1.5e-9}}, "Una capacitancia:", Presentacion::fila, " en cada nudo"},
        {"e", {0.123456}, "Una fraccion:", Presentacion::porcentaje, ""},
        {"l", {lista}, "Una lista:", Presentacion::fila, ""},
        {"vacia", {Valor::Lista{}}, "Ninguno:", Presentacion::fila, ""},
        {"a", {cadena::Aislador{2, 0.25}}, "Un aislador:", Presentacion::fila, ""},
        {"o", {Valor::Objeto{{"m", {0.5}, "m = ", Presentacion::fila, ""}, {"b", {true}, "", Presentacion::oculto, ""},
                             {"k", {7}, "k = ", Presentacion::fila, " veces"}}},
         "Un objeto:", Presentacion::fila, ""},
        {"c", {columna}, "col", Presentacion::columna, ""},
        {"", {std::string("solo para leer")}, "Un texto:", Presentacion::fila, ""},
        {"nulo", {}, "", Presentacion::oculto, ""},
    };
    r.avisos = {"cuidado"};
    const std::string t = formatos::texto(std::span(&r, 1));
    // Values start at the 29th character of a row. The capacitance of 1.5e-9 F appears as 1.5 nF
    // and 0.123456 as 12.35 %. The column c, the hidden datum nulo and the hidden member b of the
    // object have no place in these rows.
    const std::string filas = "Una capacitancia:           1.5 nF en cada nudo\n"
                              "Una fraccion:               12.35 %\n"
                              "Una lista:                  3, 1\n"
                              "Ninguno:                    ninguno\n"
                              "Un aislador:                2  0.250000 pu = 25.00 % = 25.000 kV\n"
                              "Un objeto:                  m = 0.5, k = 7 veces\n"
                              "Un texto:                   solo para leer\n"
                              "Aviso:                      cuidado\n";
    EXPECT_NE(t.find(filas), std::string::npos) << t;
    // The study's own text must be exactly these rows, warning included, while the full text above
    // only has to contain them.
    EXPECT_EQ(formatos::texto_del_estudio(r), filas);
    EXPECT_NE(t.find("kV           col\n"), std::string::npos) << t;
    EXPECT_NE(t.find("             2\n"), std::string::npos) << t;
    EXPECT_NE(t.find("             -\n"), std::string::npos) << t;

    const std::string j = formatos::json_lines(std::span(&r, 1));
    // JSON keeps what the text hides or rounds: b and nulo are present, and e has all its digits.
    // The datum with no key is absent.
    const std::string datos =
        ",\"x\":1.5,\"e\":0.123456,\"l\":[3,1],\"vacia\":[],\"a\":{\"aislador\":2,\"tension_pu\":0.25},"
        "\"o\":{\"m\":0.5,\"b\":true,\"k\":7},\"c\":[2,null],\"nulo\":null}\n";
    EXPECT_TRUE(j.ends_with(datos)) << j;
    const std::string resumen = formatos::json_lines(std::span(&r, 1), true);
    // The quotes are part of the search, since a bare c occurs inside other keys.
    EXPECT_EQ(resumen.find("\"c\""), std::string::npos) << resumen;
    EXPECT_NE(resumen.find("\"o\":{"), std::string::npos) << resumen;
}

}  // namespace
