// What sim/README.md tells a user of the stand-in must be what the code
// does: its error table row by row, and the frame-rate list wherever the
// text names it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "driver/zelcamera_params.h"
#include "standin/driver_errors.h"
#include "support/build_tree.h"

namespace zelcam::sim {
namespace {

std::string ReadFile(const char* path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(StandInReadme, ListsEveryDriverErrorAsTheDriverHasIt) {
  const std::string readme = ReadFile(zelcam::testing::build_tree::kSimReadme);
  ASSERT_FALSE(readme.empty()) << zelcam::testing::build_tree::kSimReadme;
  for (const DriverErrorInfo& error : kDriverErrors) {
    const std::string row = "| " + std::to_string(error.code) + " | " + error.name + " | " +
                            error.meaning + " |";
    EXPECT_NE(readme.find(row), std::string::npos) << "missing or different: " << row;
  }
  // And no row beyond them.
  const std::string next = "| " + std::to_string(std::size(kDriverErrors)) + " | ";
  EXPECT_EQ(readme.find(next), std::string::npos);
}

TEST(StandInReadme, NamesTheFrameRatesOfTheList) {
  const int32_t rates[] = ZELCAM_FRAME_RATES;
  std::string commas, prose;
  for (std::size_t i = 0; i < std::size(rates); ++i) {
    const std::string rate = std::to_string(rates[i]);
    commas += (i == 0 ? "" : ", ") + rate;
    prose += (i == 0 ? "" : i + 1 == std::size(rates) ? " and " : ", ") + rate;
  }
  const std::string readme = ReadFile(zelcam::testing::build_tree::kSimReadme);
  EXPECT_NE(readme.find("(" + commas + ")"), std::string::npos) << commas;
  EXPECT_NE(readme.find(prose + " frames per second"), std::string::npos) << prose;
}

}  // namespace
}  // namespace zelcam::sim
