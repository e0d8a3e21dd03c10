/*
 * Runs a browse over UDP multicast. browse() binds a socket to the mDNS port on every IPv4
 * address, joins the group through Memberships and hands socket, memberships and a fresh
 * MdnsBrowseState to the run_browse coroutine, which owns them from then on. Each pass of its loop
 * expires records, sends questions, paces full rounds and rechecks interfaces, then waits for one
 * datagram until the nearest deadline and feeds its records to the state. Events go to a shared
 * BrowseEvents, which is closed when the loop ends, when a later browse() replaces it, or when the
 * browser is destroyed.
 */
#include "net/mdns_browser.hpp"

#include "core/task_handle.hpp"
#include "net/deadline_io.hpp"
#include "net/mdns_browse_state.hpp"
#include "net/mdns_packet.hpp"
#include "platform/network_interfaces.hpp"

#include <boost/asio/ip/multicast.hpp>
#include <boost/asio/ip/udp.hpp>

#include <algorithm>

namespace tavrin::net {
namespace asio = boost::asio;
using asio::ip::udp;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint16_t kMdnsPort = 5353;
constexpr const char* kMdnsGroup = "224.0.0.251";
constexpr int kMdnsHops = 255;
// Questions in one query message, so that it stays well inside one datagram.
constexpr std::size_t kQuestionsPerQuery = 16;

// The interfaces the group is joined on, kept in step with the machine's.
class Memberships {
 public:
  // Joins the group on every interface that is up and not joined yet, and
  // forgets those gone. Whether one was joined, or why the interfaces could
  // not be listed.
  core::Result<bool> refresh(udp::socket& socket) {
    auto listed = platform::list_ipv4_interfaces();
    // In run_browse a listing failure is treated as no new interface.
    if (!listed) return core::fail(std::move(listed.error()));
    std::vector<asio::ip::address_v4> up;
    for (const auto& candidate : *listed)
      if (candidate.up) up.emplace_back(candidate.address);
    const auto group = asio::ip::make_address_v4(kMdnsGroup);
    std::erase_if(joined_, [&](const auto& local) {
      if (std::ranges::find(up, local) != up.end()) return false;
      boost::system::error_code ignored;
      // Errors on leaving are ignored, since the interface may already be gone.
      socket.set_option(asio::ip::multicast::leave_group(group, local), ignored);
      return true;
    });
    bool joined_one = false;
    for (const auto& local : up) {
      if (std::ranges::find(joined_, local) != joined_.end()) continue;
      boost::system::error_code error;
      socket.set_option(asio::ip::multicast::join_group(group, local), error);
      // Already a member: the interface was joined under an earlier address.
      if (error && error != asio::error::address_in_use) continue;
      joined_.push_back(local);
      joined_one = true;
    }
    return joined_one;
  }

  bool empty() const { return joined_.empty(); }

  // Sends `questions` out of every joined interface, in messages of a bounded
  // size; false when a send failed.
  bool ask(udp::socket& socket, const std::vector<DnsQuestion>& questions) const {
    const udp::endpoint group(asio::ip::make_address_v4(kMdnsGroup), kMdnsPort);
    bool all_sent = true;
    for (std::size_t first = 0; first < questions.size(); first += kQuestionsPerQuery) {
      const auto count = std::min(kQuestionsPerQuery, questions.size() - first);
      const auto message = encode_mdns_query(std::span(questions).subspan(first, count));
      for (const auto& local : joined_) {
        boost::system::error_code error;
        socket.set_option(asio::ip::multicast::outbound_interface(local), error);
        if (!error) socket.send_to(asio::buffer(message), group, 0, error);
        all_sent &= !error;
      }
    }
    return all_sent;
  }

 private:
  std::vector<asio::ip::address_v4> joined_;
};

asio::awaitable<void> run_browse(udp::socket socket, Memberships memberships, MdnsBrowseState state,
                                 std::shared_ptr<BrowseEvents> events, MdnsTimings timings) {
  std::vector<std::uint8_t> buffer(kMaxMdnsPacketSize);
  std::vector<BrowseEvent> changes;
  const auto report = [&] {
    for (auto& change : changes) events->push(std::move(change));
    changes.clear();
  };
  // With a first interval f, full rounds fall at 0, f, 3f, 7f and so on, until max_query_interval
  // caps the gap.
  auto interval = timings.first_query_interval;
  auto next_round = Clock::now();
  auto next_interface_check = Clock::now() + timings.interface_check_interval;
  for (;;) {
    const auto now = Clock::now();
    state.expire(now, changes);
    report();
    bool recheck = now >= next_interface_check;
    const bool full_round = now >= next_round;
    if (auto questions = state.questions(now, full_round); !questions.empty())
      recheck |= !memberships.ask(socket, questions);
    if (full_round) {
      next_round = now + interval;
      interval = std::min(interval * 2, timings.max_query_interval);
    }
    if (recheck) {
      // A network that came up since is asked at once, then at the starting
      // pace again.
      if (memberships.refresh(socket).value_or(false)) {
        interval = timings.first_query_interval;
        next_round = now;
      }
      next_interface_check = now + timings.interface_check_interval;
    }

    auto wake = std::min(next_round, next_interface_check);
    if (const auto deadline = state.next_deadline()) wake = std::min(wake, *deadline);
    udp::endpoint sender;
    auto received = co_await receive_from_by(socket, asio::buffer(buffer), sender, wake);
    // An empty outer result goes back to the top of the loop, where due deadlines are handled. An
    // empty inner one ends the browse.
    if (!received) continue;
    if (!*received) break;
    auto records = decode_mdns_response(std::span(buffer).first(**received));
    // Datagrams that do not decode as a response are dropped.
    if (!records) continue;
    // The time is read again because waiting took time. A response that leaves something to ask
    // pulls the next round to at most resolve_delay from now.
    if (state.take(*records, Clock::now(), changes))
      next_round = std::min(next_round, Clock::now() + timings.resolve_delay);
    report();
  }
  events->close();
}

class MdnsBrowser final : public ServiceBrowser {
 public:
  MdnsBrowser(asio::any_io_executor executor, MdnsTimings timings)
      : executor_(std::move(executor)), timings_(timings) {}
  ~MdnsBrowser() override {
    // Aborting stops the coroutine before its own close, so the close here is what ends the
    // consumer's events.
    task_.abort();
    if (events_) events_->close();
  }

  core::Result<std::shared_ptr<BrowseEvents>> browse(std::string service_type) override {
    auto type = parse_dns_name(service_type);
    if (!type) return core::fail("bad service type");
    udp::socket socket(executor_);
    boost::system::error_code error;
    socket.open(udp::v4(), error);
    // Reusing the address lets other sockets on the machine bind the mDNS port as well.
    if (!error) socket.set_option(udp::socket::reuse_address(true), error);
    if (!error) socket.bind(udp::endpoint(asio::ip::address_v4::any(), kMdnsPort), error);
    if (!error) socket.set_option(asio::ip::multicast::hops(kMdnsHops), error);
    if (error) return core::fail(error.message());
    Memberships memberships;
    if (auto joined = memberships.refresh(socket); !joined) return core::fail(std::move(joined.error()));
    // Listing can succeed with no interface up, so an empty set is checked separately.
    if (memberships.empty()) return core::fail("no network interface takes multicast");

    // The earlier browse is replaced only after the new socket is ready, so a failed browse()
    // leaves it running.
    task_.abort();
    if (events_) events_->close();
    events_ = std::make_shared<BrowseEvents>();
    events_->push(BrowseStarted{});
    MdnsBrowseState state(std::move(*type), std::move(service_type));
    task_ = core::TaskHandle::spawn(executor_, run_browse(std::move(socket), std::move(memberships),
                                                          std::move(state), events_, timings_));
    return events_;
  }

 private:
  const asio::any_io_executor executor_;
  const MdnsTimings timings_;
  std::shared_ptr<BrowseEvents> events_;
  core::TaskHandle task_;
};

}  // namespace

core::Result<std::unique_ptr<ServiceBrowser>> make_mdns_browser(asio::any_io_executor executor, MdnsTimings timings) {
  return std::make_unique<MdnsBrowser>(std::move(executor), timings);
}

}  // namespace tavrin::net
