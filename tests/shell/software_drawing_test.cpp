#include "shell/software_drawing.h"

#include <gtest/gtest.h>

#include <fstream>

#include "dossier_temporaire.h"

namespace tornivex::shell {
namespace {

// A render node lets the web view draw with the graphics hardware; a card
// alone (a display without a render node), no folder at all, or the OpenGL
// switch for software drawing leaves the drawing to the processor.
TEST(SoftwareDrawing, FollowsTheRenderNodeAndTheSoftwareSwitch) {
  test::DossierTemporaire gpu;
  std::ofstream(gpu / "card0");
  std::ofstream(gpu / "renderD128");
  test::DossierTemporaire card_only;
  std::ofstream(card_only / "card0");

  EXPECT_FALSE(draws_in_software(gpu.chemin(), nullptr));
  EXPECT_FALSE(draws_in_software(gpu.chemin(), "0"));
  EXPECT_FALSE(draws_in_software(gpu.chemin(), ""));
  EXPECT_TRUE(draws_in_software(gpu.chemin(), "1"));
  EXPECT_TRUE(draws_in_software(card_only.chemin(), nullptr));
  EXPECT_TRUE(draws_in_software(gpu / "absent", nullptr));
}

}  // namespace
}  // namespace tornivex::shell
