// The taper-angle calculator: the angle of a line rising T while moving O - C sideways, in decimal
// degrees and in degrees, minutes and seconds; nothing new while an edit holds no number or the
// height is 0.
#include "cam/TaperAngle.h"

#include <gtest/gtest.h>

namespace orvel {
namespace taper_angle_test {

TEST(TaperAngle, ResultTexts) {
  struct Case {
    const char *t, *o, *c;
    const char *degrees, *dms;
  };
  const Case cases[] = {
      {"10", "1", "0", "5.71059314°", "5°42′38.1″"},
      {"10", "1", "0.001", "5.70492023°", "5°42′17.7″"},
      {"10", "2", "1", "5.71059314°", "5°42′38.1″"},
      {"10", "0", "1", "5.71059314°", "5°42′38.1″"},
      {"10", "1", "2", "5.71059314°", "5°42′38.1″"},  // the clearance beyond the offset: mirrored
      {"25", "0.5", "0.5", "0.00000000°", "0°0′0.0″"},
      {"10", "10", "-0", "45.00000000°", "45°0′0.0″"},
      {" 10mm", "1", ".5e0", "2.86240523°", "2°51′44.7″"},  // read leniently
      {"10", "3", "", nullptr, nullptr},                 // an empty edit
      {"abc", "1", "0.5", nullptr, nullptr},
      {"-", "1", "0.5", nullptr, nullptr},
      {"40000", "1", "0.5", nullptr, nullptr},           // beyond ±32000
      {"10", "1", "-32001", nullptr, nullptr},
      {"0", "1", "0.5", nullptr, nullptr},               // no height
  };
  for (const Case& c : cases) {
    const std::optional<TaperAngleTexts> r = TaperAngleResults(c.t, c.o, c.c);
    if (c.degrees == nullptr) {
      EXPECT_EQ(r, std::nullopt) << c.t << " " << c.o << " " << c.c;
      continue;
    }
    ASSERT_TRUE(r.has_value()) << c.t << " " << c.o << " " << c.c;
    EXPECT_EQ(r->degrees, c.degrees);
    EXPECT_EQ(r->dms, c.dms);
  }
}

TEST(TaperAngle, SecondsThatRoundToSixtyCarry) {
  struct Case {
    double degrees;
    const char* dms;
  };
  const Case cases[] = {
      {1 + 59.0 / 60 + 59.96 / 3600, "2°0′0.0″"},
      {3 + 14.0 / 60 + 59.96 / 3600, "3°15′0.0″"},
      {3 + 14.0 / 60 + 59.94 / 3600, "3°14′59.9″"},
      {0.5, "0°30′0.0″"},
  };
  for (const Case& c : cases) EXPECT_EQ(DegreesMinutesSeconds(c.degrees), c.dms) << c.degrees;
}

}  // namespace taper_angle_test
}  // namespace orvel
