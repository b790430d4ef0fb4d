// ar_test.cpp - the AR anchor layer: the table source puts the target on its table and
// orbits the camera around it (by call and by middle-button drag), and another source
// plugs in without the content under the target changing.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/ar/ar.h"
#include "platform/input/input.h"
#include "platform/media/meshrenderer.h"

namespace ys {
namespace {

struct ArFixture {
  World w;
  GameObject* target = nullptr;
  GameObject* rig = nullptr;
  GameObject* content = nullptr;
  ArFixture() {
    w.log().SetSink({});
    w.Service<Input>();
    target = w.CreateGameObject("ImageTargetStones");
    target->AddComponent<ImageTarget>();
    content = w.CreateGameObject("Base", &target->transform());
    content->transform().localPosition = {0, 1, 0};
    rig = w.CreateGameObject("ARCam");
    rig->AddComponent<ArCamera>();
  }
};

TEST(ArTable, TargetSitsOnTheDrawnTableAndTheCameraLooksAtIt) {
  ArFixture f;
  f.w.Step(1.0f / 60);
  EXPECT_TRUE(f.target->GetComponent<ImageTarget>()->tracked());
  EXPECT_EQ(f.target->transform().position(), glm::vec3(0));
  EXPECT_NE(f.w.Find("ArTable"), nullptr);
  EXPECT_NE(f.w.Find("ArTable")->GetComponent<MeshRenderer>(), nullptr);
  TableSource* table = ArSession::Of(f.w).table();
  ASSERT_NE(table, nullptr);
  auto looksAtCentre = [&] {
    const glm::vec3 fwd = f.rig->transform().rotation() * glm::vec3(0, 0, 1);
    const glm::vec3 to = glm::normalize(table->lookAt - f.rig->transform().position());
    return glm::dot(fwd, to);
  };
  EXPECT_NEAR(looksAtCentre(), 1.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(f.rig->transform().position(), table->lookAt), table->distance, 1e-4f);

  // Orbit by call: around the same centre at the same distance; pitch stays in its limits.
  const glm::vec3 before = f.rig->transform().position();
  table->Orbit(90, 500);
  f.w.Step(1.0f / 60);
  EXPECT_FLOAT_EQ(table->pitch, table->maxPitch);
  EXPECT_GT(glm::distance(before, f.rig->transform().position()), 1.0f);
  EXPECT_NEAR(looksAtCentre(), 1.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(f.rig->transform().position(), table->lookAt), table->distance, 1e-4f);

  // Orbit by a middle-button drag; a left-button drag leaves the view alone.
  Input& in = f.w.Service<Input>();
  const float yaw = table->yaw;
  in.InjectMouseMove({100, 100});
  in.InjectMouseButton(0, true);
  f.w.Step(1.0f / 60);
  in.InjectMouseMove({160, 100});
  f.w.Step(1.0f / 60);
  EXPECT_FLOAT_EQ(table->yaw, yaw);
  in.InjectMouseButton(0, false);
  in.InjectMouseButton(2, true);
  f.w.Step(1.0f / 60);
  in.InjectMouseMove({200, 100});
  f.w.Step(1.0f / 60);
  in.InjectMouseButton(2, false);
  f.w.Step(1.0f / 60);
  EXPECT_NEAR(table->yaw, std::fmod(yaw + 40 * table->degreesPerPixel, 360.0f), 1e-3f);
}

// A source that tracks the target somewhere else and loses it on request.
class MovingSource : public AnchorSource {
 public:
  bool lost = false;
  std::string_view name() const override { return "test"; }
  void Update(World&, float) override {}
  std::optional<ArPose> TargetPose(std::string_view t) const override {
    if (lost || t != "ImageTargetStones") return std::nullopt;
    return ArPose{{1, 2, 3}, glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0))};
  }
  ArPose CameraPose() const override { return {}; }
};

TEST(ArSource, AnotherSourcePlugsInAndTheContentFollowsTheTarget) {
  ArFixture f;
  auto src = std::make_unique<MovingSource>();
  MovingSource* raw = src.get();
  ArSession::Of(f.w).SetSource(std::move(src));
  EXPECT_EQ(ArSession::Of(f.w).table(), nullptr);
  f.w.Step(1.0f / 60);
  EXPECT_EQ(f.w.Find("ArTable"), nullptr);  // the table went with its source
  EXPECT_NEAR(glm::distance(f.content->transform().position(), glm::vec3(1, 3, 3)), 0.0f, 1e-5f);
  // Lost: the target stays where it was last seen and says so.
  raw->lost = true;
  f.w.Step(1.0f / 60);
  EXPECT_FALSE(f.target->GetComponent<ImageTarget>()->tracked());
  EXPECT_NEAR(glm::distance(f.content->transform().position(), glm::vec3(1, 3, 3)), 0.0f, 1e-5f);
}

}  // namespace
}  // namespace ys
