// duel_scene.cpp - the tree duel's scene, read top to bottom like a scene file: the event
// system, the image target with the ground and the two supply containers, the AR camera and
// the light, the manager object "CorvanManager", the screen canvas "Canvas2" (children 0..8
// as the duel reads them), the confirm/cancel panel "1Canvas" and the first-run slides; then
// the resources spawned through the service (the base and the nodes) and the effects.
// Depends on: treeduel, shell (Share, slides), physics3d, media, ui, ar, net; scenes (ui
// builders, art).
#include "scenes/duel_scene.h"

#include <glm/gtc/quaternion.hpp>

#include "board/GameManager.h"
#include "platform/ar/ar.h"
#include "platform/media/audio.h"
#include "platform/media/meshrenderer.h"
#include "platform/net/network_view.h"
#include "platform/physics3d/physics3d.h"
#include "platform/ui/camera3d.h"
#include "platform/ui/eventsystem.h"
#include "scenes/art/game_art.h"
#include "scenes/audio/clips.h"
#include "scenes/duel_art.h"
#include "scenes/duel_slides.h"
#include "scenes/scene_ui.h"
#include "shell/InstructionPanelScript.h"
#include "shell/Share.h"
#include "treeduel/CorvanRaceManager.h"
#include "treeduel/DuelNames.h"
#include "treeduel/InGameUIManager.h"
#include "treeduel/JointBreakInfo.h"
#include "treeduel/MotionEffects.h"
#include "treeduel/PiecePressSelect.h"
#include "treeduel/PieceSelectionColor.h"
#include "treeduel/PieceTranslate.h"
#include "treeduel/SelectablePiece.h"
#include "treeduel/TreeNodeIdentity.h"
#include "treeduel/otherGameManager.h"
#include "treeduel/timer.h"

namespace ys {

using namespace sceneui;

namespace {

// The duel's meshes, made once per World.
struct DuelMeshes {
  std::shared_ptr<const Mesh> base, single, dbl, highlight, burst, tray;
};
// The first call builds the set and stores it in the World's resources; later calls find it there.
// The reference handed back relies on the store keeping its share of the set, because the local
// pointer ends with the call.
const DuelMeshes& Meshes(World& w) {
  if (auto m = w.resources().Load<DuelMeshes>("DuelMeshes")) return *m;
  auto m = std::make_shared<DuelMeshes>();
  m->base = duelart::TreeBase();
  m->single = duelart::SingleNode(Color::RGBA8(96, 176, 84));
  m->dbl = duelart::DoubleNode(Color::RGBA8(206, 120, 64));
  m->highlight = duelart::HighlightRing();
  m->burst = duelart::ConfirmBurst();
  m->tray = duelart::SupplyTray(Color::RGBA8(120, 96, 70));
  w.resources().Add<DuelMeshes>("DuelMeshes", m);
  return *m;
}

// Each call makes a new Material, so changing the tint of one renderer leaves other objects with
// the same mesh as they were. The mesh itself is shared and const.
MeshRenderer* AddMesh(GameObject* g, std::shared_ptr<const Mesh> mesh, Color tint, bool enabled = true,
                      Shading shading = Shading::Flat) {
  auto* r = g->AddComponent<MeshRenderer>();
  r->mesh = std::move(mesh);
  r->sharedMaterial = std::make_shared<Material>();
  r->sharedMaterial->color = tint;
  r->sharedMaterial->shading = shading;
  r->SetEnabled(enabled);
  return r;
}

// A socket: a small collider tagged "InTree" where the mesh's socket is, turned as it is; its
// attach point (child 0) is where the next node's pivot goes.
GameObject* Socket(World& w, const std::string& name, Transform* parent, const duelart::Socket& at) {
  // The parent must be the object that carries the mesh, since the position and angles are in that
  // mesh's space.
  GameObject* s = w.CreateGameObject(name, parent);
  s->tag = duel::kInTree;
  s->transform().localPosition = at.position;
  s->transform().SetLocalEulerAngles(at.euler);
  auto* box = s->AddComponent<BoxCollider>();
  box->size = glm::vec3(duelart::kNodeRadius * 2.4f, 0.12f, duelart::kNodeRadius * 2.4f);
  // The attach point gets no offset or turn of its own, so it coincides with the socket, and a
  // node placed on it takes over the socket's tilt. It has the same tag as the socket.
  GameObject* attach = w.CreateGameObject("AttachPoint", &s->transform());
  attach->tag = duel::kInTree;
  return s;
}

// A node resource: renderers off until the spawn is counted, collider, identity, the touch
// components and a disabled watch.
GameObject* Node(World& w, const char* resource, bool dbl) {
  // Both kinds of node are put together here and differ in mesh, collider size and sockets. The
  // object is named after its resource, so the name tells which kind it is.
  const DuelMeshes& m = Meshes(w);
  GameObject* n = w.CreateGameObject(resource);
  n->AddComponent<NetworkView>();
  n->AddComponent<TreeNodeIdentity>();
  AddMesh(n, dbl ? m.dbl : m.single, {1, 1, 1, 1}, false);
  auto* box = n->AddComponent<BoxCollider>();
  box->size = dbl ? duelart::DoubleColliderSize() : duelart::SingleColliderSize();
  // The pivot is at the node's foot, so the box is raised by half its height: 0.5 for a single
  // node, 0.475 for a double one.
  box->center = {0, box->size.y / 2, 0};
  n->AddComponent<SelectablePiece>();
  n->AddComponent<PieceSelectionColor>()->SetEnabled(false);
  n->AddComponent<PieceTranslate>();
  n->AddComponent<JointBreakInfo>()->SetEnabled(false);
  if (dbl) {
    Socket(w, "LeftNode", &n->transform(), duelart::DoubleLeftSocket());
    Socket(w, "RightNode", &n->transform(), duelart::DoubleRightSocket());
  } else {
    // The single node's top socket is also called "LeftNode", so either kind has a first child of
    // that name; a "RightNode" exists on double nodes alone.
    Socket(w, "LeftNode", &n->transform(), duelart::SingleTopSocket());
  }
  return n;
}

}  // namespace

void RegisterDuelPrefabs(World& w) {
  Resources& res = w.resources();
  // The base stands for the whole group: the five prefabs are registered together, so finding this
  // one means the others are there too. A prefab added to this function is covered by the same
  // test.
  if (res.FindPrefab(duel::kBaseResource)) return;
  // The builders capture nothing and work on the World they are given. They run when a prefab is
  // instantiated, and Meshes then supplies the shared shapes.
  res.RegisterPrefab(duel::kBaseResource, [](World& world) {
    const DuelMeshes& m = Meshes(world);
    GameObject* b = world.CreateGameObject(duel::kBaseResource);
    b->tag = duel::kInTree;
    b->AddComponent<NetworkView>();
    // The duel's controller arrives with the base and is not part of the built scene. The control
    // bindings at the end of BuildDuelScene therefore look it up at each press.
    b->AddComponent<otherGameManager>();
    b->AddComponent<PiecePressSelect>();
    auto* rb = b->AddComponent<Rigidbody>();
    rb->mass = 20;
    // With every axis frozen the base holds still under the forces of what is attached to it or
    // hits it.
    rb->constraints = RigidbodyConstraints::FreezeAll;
    AddMesh(b, m.base, {1, 1, 1, 1}, false);
    auto* box = b->AddComponent<BoxCollider>();
    box->size = {2.4f, duelart::kBaseHeight, 2.4f};
    box->center = {0, duelart::kBaseHeight / 2, 0};
    // Child 0: the stump's foot, drawn with the base once both supplies are out.
    GameObject* foot = world.CreateGameObject(duel::kBaseNode, &b->transform());
    foot->tag = duel::kInTree;
    // The foot reuses the tray mesh, shrunk: 26 x 0.12 gives about 3.1 units of width and 7 x 0.4
    // gives 2.8 of depth, a little wider than the stump. Another tray size would change the foot
    // as well.
    AddMesh(foot, m.tray, {0.55f, 0.45f, 0.35f, 1}, false)->gameObject().transform().localScale = {0.12f, 0.5f, 0.4f};
    // The children are told apart by position, so the foot, the socket and the controller must be
    // created in this order.
    Socket(world, duel::kTopSocket, &b->transform(), duelart::BaseTopSocket());  // child 1
    // Child 2: the board game's match controller, off until the base hangs under the target
    // (the manager turns it on). It sits on a child so that no peer can run its operations
    // by naming them in a remote call to the base's network view.
    GameObject* controller = world.CreateGameObject(duel::kBaseController, &b->transform());
    controller->AddComponent<GameManager>()->SetEnabled(false);
    return b;
  });
  res.RegisterPrefab(duel::kSingleResource, [](World& world) { return Node(world, duel::kSingleResource, false); });
  res.RegisterPrefab(duel::kDoubleResource, [](World& world) { return Node(world, duel::kDoubleResource, true); });
  res.RegisterPrefab(duel::kHighlightResource, [](World& world) {
    GameObject* g = world.CreateGameObject(duel::kHighlightResource);
    // Unlike the nodes, the effects have their renderers on from the start, so they show as soon
    // as they are spawned. The tint's alpha makes the ring slightly see-through.
    AddMesh(g, Meshes(world).highlight, {0.4f, 0.7f, 1, 0.85f}, true, Shading::Unlit);
    g->AddComponent<Rotate>();
    return g;
  });
  res.RegisterPrefab(duel::kConfirmResource, [](World& world) {
    GameObject* g = world.CreateGameObject(duel::kConfirmResource);
    AddMesh(g, Meshes(world).burst, {1, 0.9f, 0.4f, 0.6f}, true, Shading::Unlit);
    return g;
  });
}

// Order matters in two ways here. The children of the canvases are read by index, so the order of
// creation is their numbering and a new element belongs after the existing ones. The bindings come
// last because they need the buttons and the manager's components.
void BuildDuelScene(World& w) {
  RegisterDuelPrefabs(w);
  const GameArt& art = LoadGameArt(w);
  const auto& slidePictures = LoadDuelSlides(w);
  w.CreateGameObject("EventSystem")->AddComponent<EventSystem>();

  // --- the table: image target, ground, supplies ----------------------------------------------
  GameObject* target = w.CreateGameObject(duel::kImageTarget);
  target->AddComponent<ImageTarget>()->targetName = duel::kImageTarget;
  GameObject* ground = w.CreateGameObject("Ground", &target->transform());
  auto* groundBox = ground->AddComponent<BoxCollider>();
  groundBox->size = {80, 2, 80};
  // The box is 2 high and centred at -1, so its upper face lies at y = 0, the level of the table.
  groundBox->center = {0, -1, 0};
  // The supplies lie at scale 0.1 in containers of scale 10: as large as in the tree.
  GameObject* master = w.CreateGameObject(duel::kMasterChild, &target->transform());
  master->tag = duel::kMasterPiece;
  master->transform().localScale = glm::vec3(10.0f);
  GameObject* client = w.CreateGameObject(duel::kClientChild, &target->transform());
  client->tag = duel::kClientPiece;
  client->transform().localScale = glm::vec3(10.0f);
  // The trays hang under the target and not in the supply containers, whose scale of 10 would
  // enlarge them. Being 7 deep and centred at 7 and -7, they cover about 3.5 to 10.5 on either
  // side and leave the middle free for the tree.
  for (float z : {7.0f, -7.0f}) {
    GameObject* tray = w.CreateGameObject(z > 0 ? "MasterTray" : "ClientTray", &target->transform());
    tray->transform().localPosition = {0, -0.06f, z};
    AddMesh(tray, Meshes(w).tray, {1, 1, 1, 1});
  }
  // The component sits on the object with the ground's collider and is given both supply
  // containers, so it can tell the two sides' nodes apart.
  auto* fallen = ground->AddComponent<GroundJointDestroy>();
  fallen->MasterNodesParent = master;
  fallen->ClientNodesParent = client;
  // The session may have no table source, and then there is nothing to set. With one, the view
  // starts 24 units away, pitched by 48 degrees and aimed 1.5 above the table.
  if (TableSource* table = ArSession::Of(w).table()) {
    table->distance = 24;
    table->lookAt = {0, 1.5f, 0};
    table->pitch = 48;
  }

  // --- AR camera and light --------------------------------------------------------------------
  GameObject* cam = w.CreateGameObject("ARCam");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera3D>();
  cam->AddComponent<ArCamera>();
  cam->SetActive(false);  // switched on once the base exists
  GameObject* light = w.CreateGameObject("Light");
  // glm builds the quaternion from angles in radians, hence the conversion: 50 degrees about x and
  // -30 about y.
  light->transform().localRotation = glm::quat(glm::radians(glm::vec3(50, -30, 0)));
  light->AddComponent<Light3D>();

  // --- the screen canvas "Canvas2" --------------------------------------------------------------
  GameObject* c2 = w.CreateGameObject(scene::kDuelCanvas);
  auto* canvas = c2->AddComponent<Canvas>();
  canvas->referenceResolution = {1080, 1920};
  // The rectangle matches the reference resolution, and positions count from its centre: x runs
  // from -540 to 540 and y from -960 to 960. The top bar, 200 high at y = 860, thus ends exactly
  // at the upper edge.
  c2->AddComponent<RectTransform>()->sizeDelta = canvas->referenceResolution;
  Transform* ct = &c2->transform();
  ImageElement(w, "TopBar", ct, {0, 860}, {1080, 200}, art.panel, {0.05f, 0.07f, 0.1f, 0.8f});  // 0
  Text* myName = Label(w, "MyName", ct, {-300, 900}, {440, 60}, "", 38, {1, 1, 1, 1}, true);        // 1
  Text* oppName = Label(w, "OpponentName", ct, {300, 900}, {440, 60}, "", 38, {1, 1, 1, 1}, true);   // 2
  // A filled image can be shortened by its fill amount while its rectangle stays the same. The
  // Image is returned because InGameUIManager is given the bars in that form.
  auto bar = [&](const char* name, float x, Color c) {
    GameObject* g = ImageElement(w, name, ct, {x, 830}, {440, 26}, art.button, c);
    auto* img = g->GetComponent<Image>();
    img->type = Image::Type::Filled;
    img->fillMethod = Image::FillMethod::Horizontal;
    return img;
  };
  Image* myBar = bar("MyTimeBar", -300, kBlue);        // 3
  Image* oppBar = bar("OpponentTimeBar", 300, kRed);   // 4
  Text* message = Label(w, duel::kMessageLine, ct, {0, 560}, {1000, 80}, "", 40, kGold, true);  // 5
  // The five buttons share one holder, so together they take up a single index of the canvas, and
  // adding a button here does not shift the entries after it.
  GameObject* controls = Element(w, "Controls", ct, {0, -820}, {1080, 200});                    // 6
  Transform* k = &controls->transform();
  // The object names matter: the handlers below find "Single" and "Double" by name and pass the
  // rotation names on as arguments. Renaming a button means changing its constant, not the text
  // here.
  Button* single = MakeButton(w, scene::kDuelSingle, k, {-390, 0}, {220, 100}, art.button, kAccent, "Single", 36);
  Button* dbl = MakeButton(w, scene::kDuelDouble, k, {-150, 0}, {220, 100}, art.button, kAccent, "Double", 36);
  Button* rotDown = MakeButton(w, scene::kRotationDown, k, {90, 0}, {110, 100}, art.panel, kBlue, "\u21ba", 48);
  Button* rotUp = MakeButton(w, scene::kRotationUp, k, {220, 0}, {110, 100}, art.panel, kBlue, "\u21bb", 48);
  Button* shareBtn = MakeButton(w, scene::kShareButton, k, {410, 0}, {180, 100}, art.button, kGold, "Share", 34);
  Label(w, "TurnInfo", ct, {0, 700}, {800, 70}, "", 48, {1, 1, 1, 1}, true);                    // 7
  // This screen has its own numbering: shade 0, card 1, result text 2, then the two buttons. Its
  // place after the controls lets it cover them.
  GameObject* result = Stretched(w, "WinLossScreen", ct);                                         // 8
  Transform* rt = &result->transform();
  // As a raycast target the shade catches taps beside the card, so the controls under it cannot be
  // pressed while the result is showing.
  ImageElement(w, "Shade", rt, {0, 0}, {1080, 1920}, nullptr, kShade)->GetComponent<Image>()->raycastTarget = true;
  ImageElement(w, "Card", rt, {0, 0}, {860, 620}, art.panel, {0.1f, 0.13f, 0.2f, 0.97f});
  Label(w, "ResultText", rt, {0, 120}, {820, 160}, "", 54, kGold, true);                          // 2
  Button* again = MakeButton(w, scene::kPlayAgain, rt, {0, -80}, {460, 110}, art.button, kAccent, "Play again", 44);
  Button* menuBtn = MakeButton(w, scene::kDuelMenu, rt, {0, -220}, {460, 110}, art.button, kBlue, "Menu", 44);
  result->SetActive(false);
  // Added after the result screen so that indices 0 to 8 keep their meaning.
  Text* countdown = Label(w, "Countdown", ct, {-280, 760}, {500, 80}, "", 24, {0.8f, 0.85f, 0.9f, 1});  // 9
  countdown->alignment = Text::Align::Left;

  // --- the confirm/cancel panel "1Canvas" ---------------------------------------------------------
  GameObject* c1 = w.CreateGameObject(duel::kConfirmPanel);
  auto* canvas1 = c1->AddComponent<Canvas>();
  canvas1->referenceResolution = {1080, 1920};
  // The sorting orders stack the canvases: this panel lies above Canvas2, and the slides with
  // order 2 lie above both.
  canvas1->sortingOrder = 1;
  c1->AddComponent<RectTransform>()->sizeDelta = canvas1->referenceResolution;
  Button* confirm = MakeButton(w, "ConfirmButton", &c1->transform(), {-160, -600}, {280, 120}, art.button, kAccent,
                               "Confirm", 44);
  Button* cancel = MakeButton(w, "CancelButton", &c1->transform(), {160, -600}, {280, 120}, art.button, kRed,
                              "Cancel", 44);
  // Just the images are switched off; the two button objects and their canvas stay active.
  confirm->GetComponent<Image>()->SetEnabled(false);
  cancel->GetComponent<Image>()->SetEnabled(false);

  // --- the first-run slides ------------------------------------------------------------------------
  GameObject* c3 = w.CreateGameObject("InstructionCanvas");
  auto* canvas3 = c3->AddComponent<Canvas>();
  canvas3->referenceResolution = {1080, 1920};
  canvas3->sortingOrder = 2;
  c3->AddComponent<RectTransform>()->sizeDelta = canvas3->referenceResolution;
  GameObject* slides = Stretched(w, scene::kInstructions, &c3->transform());
  Transform* st = &slides->transform();
  ImageElement(w, "Shade", st, {0, 0}, {1080, 1920}, nullptr, kShade)->GetComponent<Image>()->raycastTarget = true;
  Label(w, "Title", st, {0, 640}, {900, 90}, "How to play the Tree Duel", 52, kGold, true);
  // The first picture is in place before a button is pressed, and it is also entry 0 of
  // InstructionSprites below, so the screen and the list start in step.
  GameObject* screen = ImageElement(w, "SlideImage", st, {0, 80}, {860, 860}, slidePictures[0]);
  Button* prev = MakeButton(w, "PreviousButton", st, {-300, -500}, {220, 110}, art.button, kBlue, "Back", 40);
  Button* next = MakeButton(w, "NextButton", st, {300, -500}, {220, 110}, art.button, kBlue, "Next", 40);
  Button* skip = MakeButton(w, "SkipButton", st, {0, -680}, {300, 100}, art.button, kAccent, "Skip", 40);
  auto* instructions = slides->AddComponent<InstructionPanelScript>();
  instructions->InstructionSprites.assign(slidePictures.begin(), slidePictures.end());
  instructions->InstructionScreenImage = screen;
  instructions->SkipBtn = &skip->gameObject();
  slides->SetActive(false);  // shown by the manager when "FirstTime" is missing

  // --- the manager ---------------------------------------------------------------------------------
  GameObject* mgr = w.CreateGameObject(duel::kManagerName);
  mgr->AddComponent<AudioSource>();
  auto* race = mgr->AddComponent<CorvanRaceManager>();
  // The camera and the slides are inactive at this point; the manager gets direct pointers, so it
  // can switch them on without searching by name.
  race->ARCam = cam;
  race->FirstTimeInstruction = slides;
  race->Canvas2 = c2;
  const auto& clips = audio::LoadGameClips(w);
  // The clips are told apart by position alone: 0 is a token reaching home, 1 a win, 2 the end of
  // the game. Keep this order when adding one.
  race->AudioClipList = {clips.tokenHome, clips.win, clips.gameOver};
  auto* ui = mgr->AddComponent<InGameUIManager>();
  ui->Myname = myName;
  ui->OpponentName = oppName;
  ui->MyTimeImg = myBar;
  ui->OpponentTimeImg = oppBar;
  ui->SetEnabled(false);  // enabled with its controller once the duel starts
  auto* clock = mgr->AddComponent<timer>();
  clock->Label = countdown;
  auto* share = mgr->AddComponent<Share>();
  share->UIPanel = c2;
  (void)message;

  // --- control bindings --------------------------------------------------------------------------
  auto onGm = [&w](Button* b, std::function<void(otherGameManager&)> fn) {
    b->onClick.AddListener([&w, fn = std::move(fn)] {
      if (otherGameManager* g = otherGameManager::instance(w)) fn(*g);
    });
  };
  // The controller is handed the pressed button's own object, found again by name, and can tell
  // from it which kind of node is wanted.
  onGm(single, [](otherGameManager& g) { g.SetObjetctForInstantiate(g.world().Find(scene::kDuelSingle)); });
  onGm(dbl, [](otherGameManager& g) { g.SetObjetctForInstantiate(g.world().Find(scene::kDuelDouble)); });
  onGm(rotUp, [](otherGameManager& g) { g.SetRotation(scene::kRotationUp); });
  onGm(rotDown, [](otherGameManager& g) { g.SetRotation(scene::kRotationDown); });
  onGm(again, [](otherGameManager& g) { g.ReloadGame(); });
  // The manager, the share component and the slides already exist in this scene, so these buttons
  // are bound to them directly, without the lookup that onGm makes.
  OnClick<CorvanRaceManager>(menuBtn, race, [](CorvanRaceManager& r) { r.ResetToMenu(); });
  OnClick<Share>(shareBtn, share, [](Share& s) { s.shareBtn(); });
  OnClick<InstructionPanelScript>(prev, instructions, [](InstructionPanelScript& p) { p.Counterdecrease(); });
  OnClick<InstructionPanelScript>(next, instructions, [](InstructionPanelScript& p) { p.CounterIncrease(); });
  OnClick<InstructionPanelScript>(skip, instructions, [](InstructionPanelScript& p) { p.SkipInstruction(); });
}

}  // namespace ys
