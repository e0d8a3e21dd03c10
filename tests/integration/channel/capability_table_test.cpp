// Every action type against every protocol kind: the planners' matrix of the
// actions that reach the camera, checked against what each kind's stand-in
// peer receives, and the page's capability table checked against the matrix.
#include "channel/planning/capability_matrix.hpp"
#include "desk/enum_names.hpp"
#include "integration/channel/aw_channel.hpp"
#include "integration/channel/channel_camera_fixture.hpp"
#include "integration/channel/executor_channel.hpp"
#include "integration/channel/onvif_channel.hpp"
#include "integration/channel/visca_channel.hpp"
#include "peers/hcrop_camera.hpp"
#include "support/eventually.hpp"
#include "support/hex.hpp"
#include "support/text_files.hpp"
#include "transport/hcrop/hcrop_session.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// A namespace of its own: the enumerators brought in below stay in this file.
namespace tavrin::channel::capability_table_test {
namespace {

using namespace std::chrono_literals;
using desk::ProtocolKind;
using test::act;
using test::ChannelFixture;
using enum ActionType;

// One channel of a protocol kind with the links its kind uses, on a stand-in
// peer. The marker is an action the peer always takes: once its traffic has
// arrived, everything an earlier action sent has arrived too.
class ProtocolPeer {
 public:
  virtual ~ProtocolPeer() = default;
  virtual ChannelFixture& channel() = 0;
  // What the peer received since the channel was set up, one text per message.
  virtual std::vector<std::string> received() const = 0;
  virtual Action marker() const { return act(Home); }
  virtual std::string marker_text() const = 0;
};

class ViscaPeer : public ProtocolPeer {
 public:
  explicit ViscaPeer(ProtocolKind kind) { test::set_protocol_kind(channel_, kind); }
  ChannelFixture& channel() override { return channel_; }
  std::vector<std::string> received() const override {
    std::vector<std::string> out;
    for (const auto& packet : channel_.camera.packets()) out.push_back(tavrin::test::hex_text(packet));
    return out;
  }
  std::string marker_text() const override { return "81 01 06 04 FF"; }

 private:
  test::ViscaChannel channel_;
};

class AwPeer : public ProtocolPeer {
 public:
  ChannelFixture& channel() override { return channel_; }
  std::vector<std::string> received() const override { return channel_.commands(); }
  std::string marker_text() const override { return "%23APC80008000"; }

 private:
  test::AwChannel channel_;
};

class OnvifPeer : public ProtocolPeer {
 public:
  ChannelFixture& channel() override { return channel_; }
  std::vector<std::string> received() const override {
    std::vector<std::string> out;
    for (const auto& request : channel_.sent()) out.push_back(request.operation);
    return out;
  }
  std::string marker_text() const override { return "GotoHomePosition"; }

 private:
  test::OnvifChannel channel_;
};

// A camcorder session in the channel's slot, as its session task leaves it.
class HcropPeer : public ProtocolPeer {
 public:
  HcropPeer() {
    test::set_protocol_kind(channel_, ProtocolKind::PanasonicHcRop);
    session_ = std::make_shared<transport::HcropSession>("127.0.0.1", camera_.port(), "op", "secret",
                                                         test::quick_channel_timing().hcrop.link);
    auto opened = channel_.run(transport::open_hcrop_session(session_));
    EXPECT_TRUE(opened) << opened.error();
    opening_ = camera_.camctls().size();
    channel_.run([](std::shared_ptr<ChannelRuntime> runtime,
                    std::shared_ptr<transport::HcropSession> session) -> boost::asio::awaitable<void> {
      runtime->hcrop_session = std::move(session);
      co_return;
    }(channel_.runtime(), session_));
  }
  ~HcropPeer() override {
    channel_.run([](std::shared_ptr<ChannelRuntime> runtime,
                    std::shared_ptr<transport::HcropSession> session) -> boost::asio::awaitable<void> {
      co_await transport::hcrop_disconnect(session);
      (runtime->hcrop_session).reset();
    }(channel_.runtime(), session_));
  }
  ChannelFixture& channel() override { return channel_; }
  std::vector<std::string> received() const override {
    std::vector<std::string> out;
    const auto all = camera_.camctls();
    for (std::size_t i = opening_; i < all.size(); ++i) out.push_back(all[i].command);
    return out;
  }
  Action marker() const override { return act(ZoomDrive, channel::ZoomDrive{-1, 20}); }
  std::string marker_text() const override { return "$ZmSpd:=-8"; }

 private:
  tavrin::test::HcropCamera camera_;
  ChannelFixture channel_{{}, 2, test::quick_channel_timing()};
  std::shared_ptr<transport::HcropSession> session_;
  std::size_t opening_ = 0;
};

std::unique_ptr<ProtocolPeer> peer_for(ProtocolKind kind) {
  switch (kind) {
    case ProtocolKind::PanasonicAW:
      return std::make_unique<AwPeer>();
    case ProtocolKind::Onvif:
      return std::make_unique<OnvifPeer>();
    case ProtocolKind::PanasonicHcRop:
      return std::make_unique<HcropPeer>();
    default:
      return std::make_unique<ViscaPeer>(kind);
  }
}

// Whether the planners' sample of the type, on a fresh channel of this kind
// with the values the samples are planned with, sent anything to the camera.
bool reaches_camera(ProtocolKind kind, ActionType type) {
  const auto peer = peer_for(kind);
  const Action& action = capability_samples()[static_cast<std::size_t>(type)];
  test::change_state(peer->channel(), prepare_capability_state);
  test::execute(peer->channel(), action);
  test::execute(peer->channel(), peer->marker());
  std::vector<std::string> received;
  const bool marked = tavrin::test::eventually(
      [&] {
        received = peer->received();
        return std::ranges::find(received, peer->marker_text()) != received.end();
      },
      20s);
  EXPECT_TRUE(marked) << "the marker never reached the camera";
  if (action.type == peer->marker().type) return marked;
  return std::ranges::find(received, peer->marker_text()) != received.begin();
}

// A protocol kind and action type, with why the pair is listed.
struct NotedPair {
  ProtocolKind kind;
  ActionType type;
  const char* reason;
};

// Pairs whose traffic the stand-ins do not see.
const std::vector<NotedPair>& unseen() {
  static const std::vector<NotedPair> list = {
      {ProtocolKind::ObsbotTail2, SetRecording, "records through the camera's HTTP interface, which has no stand-in here"},
      {ProtocolKind::ObsbotTailAir, SetRecording, "records over OSC, which the VISCA stand-in does not record"},
  };
  return list;
}

// The page's capability flags and the actions each one offers: the actions
// whose controls the page shows for a protocol when one of its flags holds.
// Flags without an action here gate no action of their own: camera audio is
// no action, chroma is a legacy AW control, imaging and absolute exposure only
// lay out controls that other rules offer.
const std::map<ActionType, std::vector<std::string>>& page_gates() {
  static const std::map<ActionType, std::vector<std::string>> gates = {
      {SetAiTracking, {"aiTracking"}},
      {SetOnlyMe, {"advancedAiTracking"}},
      {SetAutoZoom, {"advancedAiTracking"}},
      {SetTrackMode, {"advancedAiTracking", "tailAirTracking"}},
      {SetTrackSpeed, {"advancedAiTracking", "tailAirTracking"}},
      {SetRecording, {"record"}},
      {SetColorTemperature, {"colorTemperature"}},
      {NudgeColorTemperature, {"colorTemperature"}},
      {SetHue, {"saturationHue"}},
      {SetSaturation, {"saturation"}},
      {SetIris, {"iris"}},
      {SetExposureCompensation, {"paintExtras"}},
      {SetBacklight, {"paintExtras"}},
      {SetFlicker, {"paintExtras"}},
      {SetImageStyle, {"paintExtras"}},
      {SetContrast, {"paintExtras"}},
      {SetSharpness, {"paintExtras"}},
      {SetOrientation, {"paintExtras"}},
      {SetBrightness, {"paintExtras", "pedestal"}},
      {SetWbMode, {"wbModes"}},
      {SetZoom, {"absoluteZoom"}},
      {SetFocusPosition, {"absoluteFocus"}},
      {DrivePanTilt, {"panTilt"}},
  };
  return gates;
}

// Pairs where the page and the camera's traffic differ. Each must still
// differ: one that no longer does leaves the list.
const std::vector<NotedPair>& exceptions() {
  static const std::vector<NotedPair> list = {
      {ProtocolKind::GenericVisca, SetAiTracking, "the planner sends tracking to any VISCA camera; the page hides it"},
      {ProtocolKind::GenericVisca, SetTrackMode, "the planner sends tracking to any VISCA camera; the page hides it"},
      {ProtocolKind::GenericVisca, SetTrackSpeed, "the planner sends tracking to any VISCA camera; the page hides it"},
      {ProtocolKind::KatoVision, SetTrackMode, "the planner sends tracking to any VISCA camera; the page hides it"},
      {ProtocolKind::KatoVision, SetTrackSpeed, "the planner sends tracking to any VISCA camera; the page hides it"},
      {ProtocolKind::PanasonicAW, SetBacklight, "the planner sends the AW backlight command; the page hides it"},
      {ProtocolKind::Onvif, SetBacklight, "the planner sets it in the imaging settings; the page hides it"},
      {ProtocolKind::Onvif, SetBrightness, "the planner sets it in the imaging settings; the page hides it"},
      {ProtocolKind::Onvif, SetContrast, "the planner sets it in the imaging settings; the page hides it"},
      {ProtocolKind::Onvif, SetSharpness, "the planner sets it in the imaging settings; the page hides it"},
      {ProtocolKind::Onvif, SetFocusPosition,
       "the page offers it; the planner sends a focus position over VISCA only"},
      {ProtocolKind::PanasonicHcRop, SetWbMode,
       "the camcorder takes the mode; the page offers the white-balance channel"},
  };
  return list;
}

// The page's table: for each flag, the protocols it holds for.
std::map<std::string, std::set<ProtocolKind>> page_table() {
  const char* source = std::getenv("TAVRIN_SOURCE_DIR");
  EXPECT_NE(source, nullptr) << "TAVRIN_SOURCE_DIR is not set";
  if (!source) return {};
  const std::string text = tavrin::test::read_text_file(std::string(source) + "/web/src/tables/capabilities.ts");
  const auto start = text.find("const HOLDS_FOR");
  const auto end = text.find("};", start);
  EXPECT_NE(start, std::string::npos) << "no HOLDS_FOR table in the page's capabilities";
  if (start == std::string::npos || end == std::string::npos) return {};
  const std::string table = text.substr(start, end - start);

  std::map<std::string, std::set<ProtocolKind>> out;
  const std::regex row(R"((\w+): \[([^\]]*)\],)");
  const std::regex name(R"('(\w+)')");
  for (auto it = std::sregex_iterator(table.begin(), table.end(), row); it != std::sregex_iterator(); ++it) {
    auto& kinds = out[(*it)[1]];
    const std::string names = (*it)[2];
    for (auto n = std::sregex_iterator(names.begin(), names.end(), name); n != std::sregex_iterator(); ++n) {
      const std::string page_kind = (*n)[1];
      const auto known = std::ranges::find(desk::kProtocolKindNames, std::string_view(page_kind),
                                           &core::JsonEnumName<ProtocolKind>::name);
      EXPECT_NE(known, std::end(desk::kProtocolKindNames)) << "unknown protocol " << page_kind;
      if (known != std::end(desk::kProtocolKindNames)) kinds.insert(known->value);
    }
  }
  return out;
}

std::string_view page_name(ProtocolKind kind) {
  for (const auto& entry : desk::kProtocolKindNames)
    if (entry.value == kind && entry.name != "canonCinemaEOS") return entry.name;
  return "?";
}

class CapabilityTable : public testing::TestWithParam<ProtocolKind> {};

TEST_P(CapabilityTable, ThePageOffersExactlyTheActionsThatReachTheCamera) {
  const ProtocolKind kind = GetParam();
  // The planners' matrix, checked against what reached the stand-in.
  std::map<ActionType, bool> row;
  for (const auto& sample : capability_samples()) {
    const ActionType type = sample.type;
    row[type] = protocol_supports(kind, type);
    const bool is_unseen = std::ranges::any_of(unseen(), [&](const NotedPair& u) { return u.kind == kind && u.type == type; });
    if (is_unseen) continue;
    EXPECT_EQ(reaches_camera(kind, type), row[type])
        << action_type_info(type).name << " on " << page_name(kind) << ": the planner "
        << (row[type] ? "sends it" : "sends nothing");
  }
  ASSERT_EQ(row.size(), kActionTypeCount) << "every action type has a sample";

  std::string sends, silent;
  for (const auto& [type, traffic] : row) (traffic ? sends : silent) += " " + std::string(action_type_info(type).name);
  std::cout << page_name(kind) << " sends:" << sends << "\n" << page_name(kind) << " sends nothing:" << silent << "\n";

  const auto table = page_table();
  for (const auto& [type, flags] : page_gates()) {
    bool offered = false;
    for (const auto& flag : flags) {
      ASSERT_TRUE(table.contains(flag)) << "the page's table has no row " << flag;
      offered = offered || table.at(flag).contains(kind);
    }
    const auto exception =
        std::ranges::find_if(exceptions(), [&](const NotedPair& e) { return e.kind == kind && e.type == type; });
    const bool excepted = exception != exceptions().end();
    EXPECT_EQ(row.at(type) == offered, !excepted)
        << action_type_info(type).name << " on " << page_name(kind) << ": the page " << (offered ? "offers" : "hides")
        << " it, the camera " << (row.at(type) ? "receives it" : "receives nothing")
        << (excepted ? std::string(", listed as an exception: ") + exception->reason : std::string());
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, CapabilityTable,
                         testing::Values(ProtocolKind::ObsbotTail2, ProtocolKind::GenericVisca,
                                         ProtocolKind::PanasonicAW, ProtocolKind::KatoVision, ProtocolKind::Onvif,
                                         ProtocolKind::ObsbotTailAir, ProtocolKind::PanasonicHcRop),
                         [](const testing::TestParamInfo<ProtocolKind>& info) {
                           return std::string(page_name(info.param));
                         });

}  // namespace
}  // namespace tavrin::channel::capability_table_test
