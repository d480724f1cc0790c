// The grading ring: re-solved with its capacitances, a string divides the voltage evenly.
#include <gtest/gtest.h>

#include "cadena/anillo.h"
#include "cadena/resolver.h"

namespace {

// C needs at least one element, since the joints number C.size() - 1 in unsigned arithmetic; with
// one insulator CT and CC are empty.
cadena::Caso graduada(std::vector<double> C, double CT) {
    cadena::Caso c;
    c.C = std::move(C);
    c.CT.assign(c.C.size() - 1, CT);
    c.CC.assign(c.C.size() - 1, 7.0);  // the case's own CC plays no part in the design
    return c;
}

TEST(Anillo, ReSolvedWithTheRingEveryInsulatorTakesOneNth) {
    for (const auto& c : {graduada({15, 15, 15, 15, 15, 15, 15, 15, 15}, 1.5),
                          graduada({20, 19, 18, 17, 16, 15, 14, 13}, 0.8),
                          graduada(std::vector<double>(40, 30.0), 3.0)}) {
        const auto anillo = cadena::disenar_anillo(c);
        // A joint that cannot be realised counts as 0 in realizado(), and the division below would
        // then not be even, so this has to hold first.
        ASSERT_TRUE(anillo.todo_realizable());
        const auto s = cadena::resolver(cadena::con_CC(c, anillo.realizado()));
        const double n = double(c.C.size());
        for (std::size_t k = 0; k < s.tension.size(); ++k) {
            EXPECT_NEAR(s.tension[k], 1.0 / n, 1e-14) << "n " << n << " insulator " << k + 1;
        }
    }
}

TEST(Anillo, UniformStringNeedsTheCapacitanceToEarthTimesKOverNMinusK) {
    const auto anillo = cadena::disenar_anillo(graduada({10, 10, 10, 10}, 2.0));
    ASSERT_EQ(anillo.CC.size(), 3u);
    // Joint k of n needs CT x k / (n - k); for n = 4 and CT = 2 that gives 0.667, 2 and 6, rising
    // toward the conductor.
    EXPECT_DOUBLE_EQ(anillo.CC[0], 2.0 * 1 / 3);
    EXPECT_DOUBLE_EQ(anillo.CC[1], 2.0 * 2 / 2);
    EXPECT_DOUBLE_EQ(anillo.CC[2], 2.0 * 3 / 1);
}

TEST(Anillo, AJointThatWouldNeedANegativeCapacitanceIsNotRealisable) {
    // C rising steeply toward the conductor: joint 1 would need (1 x 0.1 + 10 - 30) / 3 < 0.
    const auto anillo = cadena::disenar_anillo(graduada({10, 30, 30, 30}, 0.1));
    EXPECT_FALSE(anillo.todo_realizable());
    EXPECT_EQ(anillo.realizable, (std::vector<bool>{false, true, true}));
    // CC keeps the negative result, -19.9 / 3 or about -6.63, while realizado() replaces it with
    // 0.
    EXPECT_DOUBLE_EQ(anillo.CC[0], (0.1 + 10 - 30) / 3);
    EXPECT_EQ(anillo.realizado()[0], 0.0);
    EXPECT_EQ(anillo.realizado()[1], anillo.CC[1]);
    // At joint 2 the equal 30s cancel and leave 0.2 / 2 = 0.1; the cancelling can leave a
    // rounding, hence the tolerance.
    EXPECT_NEAR(anillo.CC[1], 2 * 0.1 / 2, 1e-14);
}

TEST(Anillo, OneInsulatorHasNoJoints) {
    const auto anillo = cadena::disenar_anillo(graduada({10}, 0.0));
    EXPECT_TRUE(anillo.CC.empty());
    // With no joints there is none that fails, so the answer is true.
    EXPECT_TRUE(anillo.todo_realizable());
}

}  // namespace
