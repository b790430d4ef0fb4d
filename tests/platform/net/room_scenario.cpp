// room_scenario.cpp - one scenario through every operation and callback of the client
// API; hub_test.cpp runs it through the in-process hub, ws_test.cpp through yardstar's
// WebSocket server on a loopback port.
#include <glm/gtc/quaternion.hpp>

#include "net_harness.h"

namespace nettest {

void RunRoomScenario(const std::function<void(NetClient&)>& configure, Stepper& st, std::vector<Device*> dev) {
  ASSERT_EQ(dev.size(), 4u);
  Device &a = *dev[0], &b = *dev[1], &c = *dev[2], &d = *dev[3];
  st.devices = {&a, &b, &c};

  // Connect and enter the lobby; the local player has no actor number yet.
  for (Device* x : {&a, &b, &c}) {
    configure(*x->net);
    EXPECT_EQ(x->net->LocalPlayer().ActorNumber(), -1);
  }
  a.net->SetNickName("Ann");
  b.net->SetNickName("Bob");
  c.net->SetNickName("Cat");
  for (Device* x : {&a, &b, &c}) ASSERT_TRUE(x->net->ConnectUsingSettings("v1.0"));
  ASSERT_TRUE(st.StepUntil([&] { return a.probe->Has("connected") && b.probe->Has("connected") && c.probe->Has("connected"); }));
  for (Device* x : {&a, &b, &c}) x->net->JoinLobby();
  ASSERT_TRUE(st.StepUntil([&] { return a.probe->Has("lobby") && b.probe->Has("lobby") && c.probe->Has("lobby"); }));
  EXPECT_TRUE(b.net->GetRoomList().empty());

  // A creates a public table with lobby-listed properties.
  RoomOptions opts;
  opts.maxPlayers = 4;
  opts.customRoomProperties = {{"Two", Value{std::string("Table1")}}, {"chips", Value{int32_t{50}}},
                               {"secret", Value{std::string("hidden")}}};
  opts.customRoomPropertiesForLobby = {"Two", "chips"};
  ASSERT_TRUE(a.net->CreateRoom("Table1", opts));
  EXPECT_EQ(a.net->LocalPlayer().ActorNumber(), -1);  // nothing is known before the reply
  ASSERT_TRUE(st.StepUntil([&] { return a.probe->Has("joined 1"); }));
  // The room exists with its creator in it when "room created" arrives, before "joined".
  EXPECT_LT(a.probe->IndexOf("created 1"), a.probe->IndexOf("joined 1"));
  EXPECT_TRUE(a.net->IsMasterClient());
  ASSERT_NE(a.net->CurrentRoom(), nullptr);
  EXPECT_EQ(a.net->CurrentRoom()->Name(), "Table1");
  EXPECT_EQ(a.net->CurrentRoom()->MaxPlayers(), 4);

  ASSERT_TRUE(st.StepUntil([&] { return b.net->GetRoomList().size() == 1; }));
  const RoomInfo& listed = b.probe->rooms.at(0);
  EXPECT_EQ(listed.Name, "Table1");
  EXPECT_EQ(listed.PlayerCount, 1);
  EXPECT_EQ(listed.MaxPlayers, 4);
  EXPECT_EQ(listed.CustomProperties.size(), 2u);  // only the keys listed for the lobby
  EXPECT_EQ(std::get<int32_t>(listed.CustomProperties.at("chips")), 50);
  EXPECT_EQ(listed.CustomProperties.count("secret"), 0u);

  // B joins by name, C at random; the player list keeps the join order everywhere.
  b.net->JoinRoom("Table1");
  ASSERT_TRUE(st.StepUntil([&] { return b.probe->Has("joined 2"); }));
  c.net->JoinRandomRoom();
  ASSERT_TRUE(st.StepUntil([&] { return c.probe->Has("joined 3") && a.probe->Has("entered 3") && b.probe->Has("entered 3"); }));
  EXPECT_TRUE(a.probe->Has("entered 2"));
  for (Device* x : {&a, &b, &c}) {
    auto list = x->net->PlayerList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->ActorNumber(), 1);
    EXPECT_EQ(list[0]->NickName(), "Ann");
    EXPECT_EQ(list[1]->NickName(), "Bob");
    EXPECT_EQ(list[2]->NickName(), "Cat");
    EXPECT_TRUE(list[0]->IsMasterClient());
    EXPECT_EQ(x->net->CurrentRoom()->PlayerCount(), 3);
    EXPECT_EQ(x->net->CurrentRoom()->CustomProperties().count("secret"), 1u);
  }
  auto others = b.net->PlayerListOthers();
  ASSERT_EQ(others.size(), 2u);
  EXPECT_EQ(others[0]->ActorNumber(), 1);
  EXPECT_EQ(others[1]->ActorNumber(), 3);
  EXPECT_FALSE(b.net->IsMasterClient());
  EXPECT_TRUE(b.net->LocalPlayer().IsLocal());

  // A nickname changed in the room reaches the others.
  c.net->SetNickName("Cat-2");
  ASSERT_TRUE(st.StepUntil([&] { return a.net->FindPlayer(3) && a.net->FindPlayer(3)->NickName() == "Cat-2"; }));

  // Player properties, every value type; the master client writes another player's.
  a.net->FindPlayer(2)->SetCustomProperties(
      {{"spawn", Value{int32_t{1}}}, {"car", Value{int32_t{0}}}, {"color", Value{std::string("Bob")}}});
  b.net->LocalPlayer().SetCustomProperties({{"flag", Value{true}},
                                            {"f", Value{1.5f}},
                                            {"d", Value{2.25}},
                                            {"v", Value{glm::vec3(1, 2, 3)}}});
  // Each peer hears it in its own time (over WebSocket, each connection is written on its own).
  ASSERT_TRUE(st.StepUntil([&] {
    return c.net->FindPlayer(2)->CustomProperties().size() == 7 && a.probe->Has("props 2") && b.probe->Has("props 2");
  }));
  const Properties& bp = c.net->FindPlayer(2)->CustomProperties();
  EXPECT_EQ(std::get<int32_t>(bp.at("spawn")), 1);
  EXPECT_EQ(std::get<std::string>(bp.at("color")), "Bob");
  EXPECT_EQ(std::get<bool>(bp.at("flag")), true);
  EXPECT_EQ(std::get<float>(bp.at("f")), 1.5f);
  EXPECT_EQ(std::get<double>(bp.at("d")), 2.25);
  EXPECT_EQ(std::get<glm::vec3>(bp.at("v")), glm::vec3(1, 2, 3));
  EXPECT_TRUE(a.probe->Has("props 2"));
  EXPECT_TRUE(b.probe->Has("props 2"));  // the writer hears the confirmation too
  // C is neither B nor the master client: its write is refused and changes nothing.
  c.net->FindPlayer(2)->SetCustomProperties({{"spawn", Value{int32_t{9}}}});
  st.Rounds(10);
  EXPECT_EQ(std::get<int32_t>(a.net->FindPlayer(2)->CustomProperties().at("spawn")), 1);
  // Any member writes room properties.
  c.net->CurrentRoom()->SetCustomProperties({{"st", Value{123.5}}});
  ASSERT_TRUE(st.StepUntil([&] { return a.net->CurrentRoom()->CustomProperties().count("st") == 1; }));
  EXPECT_EQ(std::get<double>(a.net->CurrentRoom()->CustomProperties().at("st")), 123.5);
  EXPECT_TRUE(a.probe->Has("roomprops"));

  // Remote calls: to all runs on the sender at once; the service stamps the sender.
  b.view->RPC("Hit", Target::All, {Value{int32_t{7}}, Value{std::string("x")}});
  ASSERT_EQ(b.probe->calls.size(), 1u);
  EXPECT_EQ(b.probe->calls[0], "Hit 7 x from 2");
  ASSERT_TRUE(st.StepUntil([&] { return a.probe->calls.size() == 1 && c.probe->calls.size() == 1; }));
  EXPECT_EQ(a.probe->calls[0], "Hit 7 x from 2");
  c.view->RPC("Ping", Target::MasterClient);
  a.view->RPC("Ping", Target::Others);
  ASSERT_TRUE(st.StepUntil([&] { return a.probe->calls.size() == 2 && b.probe->calls.size() == 2 && c.probe->calls.size() == 2; }));
  EXPECT_EQ(a.probe->calls[1], "Ping from 3");
  EXPECT_EQ(b.probe->calls[1], "Ping from 1");
  EXPECT_EQ(c.probe->calls[1], "Ping from 1");
  // Wrong argument types or an unknown name are logged and dropped.
  b.view->RPC("Hit", Target::All, {Value{std::string("no")}});
  b.view->RPC("Nope", Target::All);
  // Both reach A (each is logged there) and neither runs.
  EXPECT_TRUE(st.StepUntil([&] { return a.world->log().Contains("call Hit") && a.world->log().Contains("RPC Nope"); }));
  EXPECT_EQ(a.probe->calls.size(), 2u);

  // The master client owns the scene view and streams its observed value.
  a.probe->streamed = 4.5f;
  b.probe->streamed = 99;  // not the owner: never sent
  ASSERT_TRUE(st.StepUntil([&] { return b.probe->streamed == 4.5f && c.probe->streamed == 4.5f; }));
  EXPECT_EQ(a.probe->streamed, 4.5f);

  // Instantiation on every peer, with data; ids come from the instantiator's block.
  GameObject* mine = b.net->Instantiate("Token", {1, 0, 2}, glm::quat(1, 0, 0, 0), 0,
                                        {Value{std::string("MasterChild")}, Value{std::string("SingleNode0")}});
  ASSERT_NE(mine, nullptr);
  auto* bv = mine->GetComponent<NetworkView>();
  EXPECT_EQ(bv->viewID, 2 * 10000 + 1);
  EXPECT_TRUE(bv->IsMine());
  EXPECT_EQ(std::get<std::string>(bv->InstantiationData().at(1)), "SingleNode0");
  ASSERT_TRUE(st.StepUntil([&] { return a.FindToken() && c.FindToken(); }));
  auto* av = a.FindToken()->GetComponent<NetworkView>();
  EXPECT_EQ(av->viewID, bv->viewID);
  EXPECT_EQ(av->OwnerActorNr(), 2);
  EXPECT_FALSE(av->IsMine());
  EXPECT_EQ(a.FindToken()->transform().position(), glm::vec3(1, 0, 2));
  ASSERT_EQ(av->InstantiationData().size(), 2u);
  EXPECT_EQ(std::get<std::string>(av->InstantiationData()[0]), "MasterChild");
  // The clone's child view got the next id on every peer.
  EXPECT_EQ(a.FindToken()->transform().GetChild(0)->gameObject().GetComponent<NetworkView>()->viewID, bv->viewID + 1);
  av->RPC("Ping", Target::All);
  ASSERT_TRUE(st.StepUntil([&] { return mine->GetComponent<Token>()->pings == 1; }));
  // A peer cannot run an operation of a plain behaviour by naming it: only network
  // behaviours take remote calls.
  av->RPC("Quit", Target::Others);
  av->RPC("Ping", Target::Others);
  ASSERT_TRUE(st.StepUntil([&] { return mine->GetComponent<Token>()->pings == 2; }));
  EXPECT_EQ(mine->GetComponent<TokenButton>()->quits, 0);
  a.net->Instantiate("Token", {0, 0, 0}, glm::quat(1, 0, 0, 0));

  // A late joiner gets the objects made so far.
  st.devices.push_back(&d);
  configure(*d.net);
  d.net->SetNickName("Dan");
  d.net->ConnectUsingSettings("v1.0");
  ASSERT_TRUE(st.StepUntil([&] { return d.probe->Has("connected"); }));
  d.net->JoinRoom("Table1");
  ASSERT_TRUE(st.StepUntil([&] { return d.probe->Has("joined 4"); }));
  int tokens = 0;
  ASSERT_TRUE(st.StepUntil([&] {
    tokens = 0;
    d.world->ForEachObject([&](GameObject& g) { tokens += g.name == "Token(Clone)"; });
    return tokens == 2;
  }));

  // The service's clock, seen alike from every device.
  const double ta = a.net->Time(), tb = b.net->Time(), td = d.net->Time();
  EXPECT_GT(ta, 0);
  EXPECT_NEAR(ta, tb, 0.1);
  EXPECT_NEAR(ta, td, 0.1);

  // The master client leaves: the next in join order takes over before hearing of it,
  // and the leaver's objects go on the others.
  a.net->LeaveRoom();
  ASSERT_TRUE(st.StepUntil([&] { return a.probe->Has("leftroom") && b.probe->Has("left 1 master true"); }));
  EXPECT_LT(b.probe->IndexOf("master 2"), b.probe->IndexOf("left 1 master true"));
  EXPECT_TRUE(c.probe->Has("left 1 master false"));
  EXPECT_TRUE(b.net->IsMasterClient());
  EXPECT_EQ(b.net->PlayerList().size(), 3u);
  EXPECT_EQ(a.net->LocalPlayer().ActorNumber(), -1);
  // After leaving, the client is back on the master server.
  EXPECT_GT(a.probe->events.size(), 0u);
  EXPECT_EQ(a.probe->events.back(), "connected");
  ASSERT_TRUE(st.StepUntil([&] {
    tokens = 0;
    c.world->ForEachObject([&](GameObject& g) { tokens += g.name == "Token(Clone)"; });
    return tokens == 1;
  }));
  // The new master client owns the scene view now.
  b.probe->streamed = 8;
  ASSERT_TRUE(st.StepUntil([&] { return c.probe->streamed == 8 && d.probe->streamed == 8; }));
}

}  // namespace nettest
