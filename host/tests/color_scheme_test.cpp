#include <gtest/gtest.h>

#include "host/desktop/color_scheme.h"

namespace {

using nubo::desktop::ColorScheme;
using nubo::desktop::colorSchemeFromAnswer;
using nubo::platform::GVariantPtr;

GVariantPtr parsed(const char* text) { return GVariantPtr(g_variant_ref_sink(g_variant_new_parsed(text))); }

TEST(ColorScheme, ReadsTheAnswersOfBothPortalMethods) {
  struct Case {
    const char* value;
    std::optional<ColorScheme> scheme;
  };
  const Case cases[] = {
      // ReadOne answers the number itself, Read wraps it once more.
      {"uint32 0", ColorScheme::noPreference},
      {"uint32 1", ColorScheme::dark},
      {"uint32 2", ColorScheme::light},
      {"<uint32 1>", ColorScheme::dark},
      {"<<uint32 2>>", ColorScheme::light},
      // A value this program does not know yet states no preference.
      {"uint32 7", ColorScheme::noPreference},
      {"int32 1", std::nullopt},
      {"'prefer-dark'", std::nullopt},
      {"<'dark'>", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(colorSchemeFromAnswer(parsed(c.value).get()), c.scheme) << c.value;
  EXPECT_EQ(colorSchemeFromAnswer(nullptr), std::nullopt);
}

}  // namespace
