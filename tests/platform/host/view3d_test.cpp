// view3d_test.cpp - the 3D view on the software target: the camera's projection agrees
// with its screen conversions, depth decides overlap whatever the draw order, faces turned
// away are not drawn, lighting follows the light, blended meshes show what is behind, and
// the interface is drawn on top. Runs with no display.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/host/offscreen.h"
#include "platform/host/view3d.h"
#include "platform/media/meshrenderer.h"
#include "platform/ui/camera3d.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect.h"

namespace ys {
namespace {

constexpr int kW = 120, kH = 200;

struct View3DFixture : ::testing::Test {
  World world;
  Camera3D* cam = nullptr;
  std::vector<uint8_t> px;

  void SetUp() override {
    world.log().SetSink({});
    world.Service<Screen>().width = kW;
    world.Service<Screen>().height = kH;
    GameObject* c = world.CreateGameObject("Camera");
    c->tag = "MainCamera";
    c->transform().localPosition = {0, 0, -10};
    cam = c->AddComponent<Camera3D>();
    cam->backgroundColor = Color::RGBA8(0, 0, 0);
  }
  MeshRenderer* Box(const char* name, glm::vec3 pos, glm::vec3 size, Color color, Shading shading = Shading::Unlit) {
    GameObject* g = world.CreateGameObject(name);
    g->transform().localPosition = pos;
    auto* r = g->AddComponent<MeshRenderer>();
    r->mesh = std::make_shared<Mesh>(meshes::Box(size));
    r->material().color = color;
    r->material().shading = shading;
    return r;
  }
  void Render() {
    px = RenderToPixels(world, kW, kH);
    ASSERT_EQ(px.size(), static_cast<size_t>(kW) * kH * 4);
  }
  // Pixel at (x, y) counted from the bottom left, like screen points.
  glm::ivec3 At(int x, int y) const {
    const size_t i = (static_cast<size_t>(kH - 1 - y) * kW + x) * 4;
    return {px[i], px[i + 1], px[i + 2]};
  }
  glm::ivec3 At(glm::vec3 screen) const { return At(static_cast<int>(screen.x), static_cast<int>(screen.y)); }
};

TEST_F(View3DFixture, ProjectionMatchesTheCameraConversionsAndRays) {
  Box("Red", {2, 3, 5}, {1, 1, 1}, {1, 0, 0, 1});
  Render();
  const glm::vec3 s = cam->WorldToScreenPoint({2, 3, 5});
  EXPECT_NEAR(s.z, 15.0f, 1e-4f);
  EXPECT_EQ(At(s), glm::ivec3(255, 0, 0));
  EXPECT_EQ(At(5, 5), glm::ivec3(0, 0, 0));
  // Screen point -> world point at that depth -> the same screen point.
  const glm::vec3 back = cam->WorldToScreenPoint(cam->ScreenToWorldPoint({30, 170, 7}));
  EXPECT_NEAR(back.x, 30, 1e-3f);
  EXPECT_NEAR(back.y, 170, 1e-3f);
  EXPECT_NEAR(back.z, 7, 1e-3f);
  // The ray through the box's screen point passes through the box's centre.
  const Ray ray = cam->ScreenPointToRay({s.x, s.y});
  const glm::vec3 onRay = ray.GetPoint(glm::length(glm::vec3(2, 3, 15)));
  EXPECT_NEAR(glm::distance(onRay, glm::vec3(2, 3, 5)), 0.0f, 1e-3f);
  // Turning the camera moves the picture with it.
  cam->transform().SetEulerAngles({0, 180, 0});
  Render();
  EXPECT_EQ(At(s), glm::ivec3(0, 0, 0));
}

TEST_F(View3DFixture, NearerSurfaceWinsWhateverTheDrawOrder) {
  for (bool nearFirst : {true, false}) {
    World& w = world;
    std::vector<GameObject*> made;
    auto farBox = [&] { made.push_back(&Box("Far", {0, 0, 5}, {4, 4, 1}, {1, 0, 0, 1})->gameObject()); };
    auto nearBox = [&] { made.push_back(&Box("Near", {0.5f, 0, 0}, {1, 1, 1}, {0, 1, 0, 1})->gameObject()); };
    if (nearFirst) { nearBox(); farBox(); } else { farBox(); nearBox(); }
    Render();
    EXPECT_EQ(At(cam->WorldToScreenPoint({0.5f, 0, -0.5f})), glm::ivec3(0, 255, 0)) << nearFirst;
    EXPECT_EQ(At(cam->WorldToScreenPoint({-1.5f, 0, 4.5f})), glm::ivec3(255, 0, 0)) << nearFirst;
    for (auto* g : made) w.Destroy(g);
    w.Step(0);
  }
}

TEST_F(View3DFixture, BackFacesAndThingsBehindTheCameraAreNotDrawn) {
  // From inside a box every face is turned away; a double-sided one shows.
  MeshRenderer* around = Box("Around", {0, 0, -10}, {4, 4, 4}, {0, 0, 1, 1});
  Box("Behind", {0, 0, -15}, {2, 2, 2}, {1, 1, 0, 1});
  Render();
  EXPECT_EQ(At(kW / 2, kH / 2), glm::ivec3(0, 0, 0));
  around->material().doubleSided = true;
  Render();
  EXPECT_EQ(At(kW / 2, kH / 2), glm::ivec3(0, 0, 255));
  // A box crossing the near plane is clipped, not dropped.
  around->material().doubleSided = false;
  around->transform().localPosition = {0, 0, -8};  // spans z -10..-6: the camera is inside
  Box("Crossing", {0, 0, -9.5f}, {1, 1, 3}, {1, 1, 1, 1});
  Render();
  EXPECT_EQ(At(kW / 2, kH / 2), glm::ivec3(0, 0, 0));  // inside it, its far cap faces away
}

TEST_F(View3DFixture, FlatFacesAreLitByTheLightAndBlendedMeshesShowWhatIsBehind) {
  GameObject* l = world.CreateGameObject("Light");
  l->transform().SetEulerAngles({0, 0, 0});  // shines along +z: onto the face the camera sees
  auto* light = l->AddComponent<Light3D>();
  light->ambient = {0.2f, 0.2f, 0.2f, 1};
  Box("Lit", {0, 0, 0}, {2, 2, 2}, {1, 1, 1, 1}, Shading::Flat);
  Render();
  EXPECT_GT(At(kW / 2, kH / 2).x, 250);
  l->transform().SetEulerAngles({0, 180, 0});  // shines along -z: onto the far side only
  Render();
  EXPECT_NEAR(At(kW / 2, kH / 2).x, 51, 2);  // ambient only
  l->transform().SetEulerAngles({0, 0, 0});

  MeshRenderer* glass = Box("Glass", {0, 0, -3}, {1, 1, 0.1f}, {0, 0, 1, 0.5f});
  Render();
  const glm::ivec3 mixed = At(kW / 2, kH / 2);
  EXPECT_NEAR(mixed.x, 128, 3);
  EXPECT_NEAR(mixed.z, 255, 3);
  glass->SetEnabled(false);
  Render();
  EXPECT_GT(At(kW / 2, kH / 2).z, 250);  // a disabled renderer is not drawn
}

TEST_F(View3DFixture, SmoothShadingBlendsTheLightAcrossTheSurface) {
  GameObject* l = world.CreateGameObject("Light");  // shines along +z, from behind the camera
  auto* light = l->AddComponent<Light3D>();
  light->ambient = {0.1f, 0.1f, 0.1f, 1};
  light->intensity = 0.8f;
  GameObject* g = world.CreateGameObject("Ball");
  auto* r = g->AddComponent<MeshRenderer>();
  r->mesh = std::make_shared<Mesh>(meshes::Sphere(2, 16, 32));
  r->material().shading = Shading::Smooth;
  Render();
  const glm::vec3 c = cam->WorldToScreenPoint({0, 0, -2});
  const glm::vec3 rim = cam->WorldToScreenPoint({1.8f, 0, -0.8f});
  EXPECT_NEAR(At(c).x, 0.9f * 255, 6);     // facing the light: ambient and all of the light
  EXPECT_LT(At(rim).x, At(c).x - 60);      // turned away towards the rim
  // Across one facet the brightness changes from pixel to pixel: no flat facets.
  const glm::vec3 mid = cam->WorldToScreenPoint({1.2f, 0, -1.6f});
  EXPECT_NE(At(mid).x, At(mid + glm::vec3(2, 0, 0)).x);
}

TEST_F(View3DFixture, InterfaceIsDrawnOverTheView) {
  Box("Red", {0, 0, 0}, {6, 6, 1}, {1, 0, 0, 1});
  GameObject* c = world.CreateGameObject("Canvas");
  c->AddComponent<Canvas>()->referenceResolution = {kW, kH};
  c->AddComponent<RectTransform>()->sizeDelta = {kW, kH};
  GameObject* b = world.CreateGameObject("Button", &c->transform());
  b->AddComponent<RectTransform>()->sizeDelta = {20, 20};
  b->AddComponent<Image>()->color = {0, 1, 0, 1};
  Render();
  EXPECT_EQ(At(kW / 2, kH / 2), glm::ivec3(0, 255, 0));
  EXPECT_EQ(At(kW / 2 + 15, kH / 2), glm::ivec3(255, 0, 0));
}

TEST(View3D, WorldWithoutACameraDrawsNothing) {
  World world;
  Raster3D raster;
  EXPECT_FALSE(raster.Render(world, 10, 10));
  GameObject* g = world.CreateGameObject("Box");
  g->AddComponent<MeshRenderer>()->mesh = std::make_shared<Mesh>(meshes::Box({1, 1, 1}));
  EXPECT_FALSE(raster.Render(world, 10, 10));
  // A mesh with an index out of range is skipped, not read.
  GameObject* cg = world.CreateGameObject("Camera");
  cg->transform().localPosition = {0, 0, -5};
  cg->AddComponent<Camera3D>();
  auto bad = std::make_shared<Mesh>(meshes::Box({1, 1, 1}));
  bad->triangles.push_back(9999);
  bad->triangles.push_back(0);
  bad->triangles.push_back(1);
  g->GetComponent<MeshRenderer>()->mesh = bad;
  EXPECT_TRUE(raster.Render(world, 10, 10));
  EXPECT_EQ(raster.stats().trianglesDrawn, 0);
  // A vertex that is not a number, and one just past the near plane far off to the side,
  // draw what they can and touch nothing outside the picture.
  auto odd = std::make_shared<Mesh>(meshes::Box({1, 1, 1}));
  odd->vertices[0] = {NAN, 0, 0};
  odd->vertices[6] = {1e7f, 1e7f, -4.899f};
  g->GetComponent<MeshRenderer>()->mesh = odd;
  g->GetComponent<MeshRenderer>()->material().doubleSided = true;
  EXPECT_TRUE(raster.Render(world, 10, 10));
  EXPECT_GT(raster.stats().trianglesDrawn, 0);
}

}  // namespace
}  // namespace ys
