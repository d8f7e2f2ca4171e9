/*
 * Checks when glIsSoftware reports software rendering, given a device folder and the text of a
 * setting that may be null. The table of cases runs through one parameterised test; a separate one
 * covers a folder that does not exist.
 */
#include <string>

#include <gtest/gtest.h>

#include "host/platform/painting_backend.h"
#include "testing/temp_folder.h"

namespace nubo::platform {
namespace {

struct GlCase {
  std::string name;
  std::string deviceFile;  // created in the device folder; empty for none
  const char* alwaysSoftware;
  bool software;
};

class SoftwareGl : public ::testing::TestWithParam<GlCase> {};

TEST_P(SoftwareGl, IsTheOnlyGlWithoutAUsableRenderNode) {
  nubo::testing::TempFolder folder;
  const auto dri = folder.path() / "dri";
  // Made for every case, so NoDevice means an empty folder, not a missing one.
  std::filesystem::create_directories(dri);
  // An empty file under the device's name is enough: renderD128 with null or "0" expects false,
  // with "1" or "true" it expects true.
  if (!GetParam().deviceFile.empty()) folder.write("dri/" + GetParam().deviceFile, "");
  EXPECT_EQ(glIsSoftware(dri, GetParam().alwaysSoftware), GetParam().software);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, SoftwareGl,
    ::testing::Values(GlCase{"NoDevice", "", nullptr, true},
                      // A display controller alone draws nothing itself: Mesa renders in software.
                      GlCase{"DisplayControllerOnly", "card0", nullptr, true},
                      GlCase{"RenderNode", "renderD128", nullptr, false},
                      GlCase{"RenderNodeButSoftwareForced", "renderD128", "1", true},
                      GlCase{"RenderNodeSoftwareForcedInWords", "renderD128", "true", true},
                      GlCase{"RenderNodeSoftwareNotForced", "renderD128", "0", false}),
    [](const auto& info) { return info.param.name; });

TEST(SoftwareGl, WithoutADeviceFolderIsSoftware) {
  nubo::testing::TempFolder folder;
  EXPECT_TRUE(glIsSoftware(folder.path() / "missing", nullptr));
}

}  // namespace
}  // namespace nubo::platform
