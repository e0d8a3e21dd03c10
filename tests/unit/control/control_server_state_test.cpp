/*
 * Checks the control server's shared state. It holds a status value, a client count, an
 * update-notice queue and a broadcast channel. control_status_snapshot joins the stored status
 * with the client count, which is kept apart, and control_status_fields_json writes it with a
 * fixed key order. push_update_notice queues notices in order until the queue is closed, then
 * drops them.
 */
#include "control/control_server_state.hpp"

#include <gtest/gtest.h>

namespace tavrin::control {
namespace {

TEST(ControlServerState, StartsNotListeningWithItsQueueOpen) {
  ControlServerState server;
  // A fresh server is not listening, has port 0, no clients, no error and no addresses.
  const ControlStatus status = control_status_snapshot(server);
  EXPECT_EQ(control_status_fields_json(status),
            R"({"listening":false,"port":0,"clients":0,"error":null,"addresses":[]})");
  EXPECT_FALSE(server.notices->closed());
  // Sending with no client connected reaches nobody, so the count is 0.
  EXPECT_EQ(server.broadcast.send("dropped: no client"), 0u);
}

TEST(ControlStatusJson, WritesEveryFieldInOrder) {
  const ControlStatus status{false, 9110, 2, "Port 9110 is not available: Address in use",
                             {"10.0.0.5", "192.168.1.20"}};
  EXPECT_EQ(control_status_fields_json(status),
            R"({"listening":false,"port":9110,"clients":2,"error":"Port 9110 is not available: Address in use",)"
            R"("addresses":["10.0.0.5","192.168.1.20"]})");
}

TEST(PushUpdateNotice, QueuesInOrderAndDropsOnceClosed) {
  ControlServerState server;
  push_update_notice(server, ChannelChanged{3});
  push_update_notice(server, AllChannelsChanged{});
  push_update_notice(server, DeskChanged{});
  EXPECT_EQ(server.notices->try_pop(), UpdateNotice(ChannelChanged{3}));
  EXPECT_EQ(server.notices->try_pop(), UpdateNotice(AllChannelsChanged{}));
  EXPECT_EQ(server.notices->try_pop(), UpdateNotice(DeskChanged{}));
  // After close, new notices are dropped, not queued.
  server.notices->close();
  push_update_notice(server, DeskChanged{});
  EXPECT_EQ(server.notices->size(), 0u);
}

TEST(ControlStatusSnapshot, CountsClientsSeparately) {
  ControlServerState server;
  // The stored status has no client count; the snapshot takes it from client_count.
  server.status.set({true, 9110, std::nullopt, {"10.0.0.5"}});
  server.client_count = 3;
  EXPECT_EQ(control_status_snapshot(server), (ControlStatus{true, 9110, 3, std::nullopt, {"10.0.0.5"}}));
}

}  // namespace
}  // namespace tavrin::control
