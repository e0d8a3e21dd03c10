/*
 * Runs the Relvo tally source. run_relvo_tally_with loops forever: it makes a browser, browses
 * kRelvoServiceType and hands the events to a DiscoveryRun, then reports why discovery ended and
 * waits rebrowse_pause. A DiscoveryRun owns the instance map, at most one socket, the line framer
 * and a retry deadline, and waits with select_ready on three sources at once. Browse events update
 * the map and republish the names, a readable socket feeds lines to the parser, and a passed
 * deadline starts a new connection attempt.
 */
#include "tally/relvo_tally.hpp"

#include "core/aborted.hpp"
#include "core/select_ready.hpp"
#include "core/timeout.hpp"
#include "net/deadline_io.hpp"
#include "net/mdns_browser.hpp"
#include "tally/relvo_stream.hpp"
#include "tally/tally_hub.hpp"

#include <boost/asio.hpp>

#include <poll.h>

#include <algorithm>
#include <variant>

namespace tavrin::tally {
namespace asio = boost::asio;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// The size of one read from the switcher.
constexpr std::size_t kReadSize = 16384;

// A timer set to the furthest time point lets a source with nothing to watch be awaited without
// ever becoming ready.
asio::awaitable<void> wait_forever() {
  asio::steady_timer never(co_await asio::this_coro::executor, Clock::time_point::max());
  co_await never.async_wait(asio::use_awaitable);
}

// The connection as a source for select_ready: ready when a read would not
// wait (data, the peer's close or an error); never ready while there is none.
struct ConnectionSource {
  // A reference to the run's own socket member, so the source sees the socket as it is each time
  // select_ready asks.
  std::optional<tcp::socket>& socket;

  bool ready() const {
    if (!socket) return false;
    // A zero-timeout poll checks readability without waiting or taking data. Any reported event
    // counts, so a hangup or error also makes the source ready, and the read that follows reports
    // it.
    pollfd polled{socket->native_handle(), POLLIN, 0};
    return ::poll(&polled, 1, 0) > 0;
  }
  asio::awaitable<void> wait_ready() {
    if (!socket) co_return co_await wait_forever();
    co_await socket->async_wait(tcp::socket::wait_read, asio::use_awaitable);
  }
};

// The retry deadline as a source for select_ready; never ready while unset.
struct DeadlineSource {
  const std::optional<Clock::time_point>& deadline;

  // Once passed, the deadline stays ready until follow resets it.
  bool ready() const { return deadline && Clock::now() >= *deadline; }
  asio::awaitable<void> wait_ready() {
    if (!deadline) co_return co_await wait_forever();
    asio::steady_timer timer(co_await asio::this_coro::executor, *deadline);
    co_await timer.async_wait(asio::use_awaitable);
  }
};

// One discovery run: one browse, the instances it shows and the connection
// to the one chosen.
class DiscoveryRun {
 public:
  DiscoveryRun(const std::optional<std::string>& preferred, const std::weak_ptr<TallyHub>& hub,
               std::uint64_t generation, const RelvoTimings& timings)
      : preferred_(preferred), hub_(hub), generation_(generation), timings_(timings) {}

  // Follows `events` until they end; the text to show then.
  asio::awaitable<std::string> follow(net::BrowseEvents& events) {
    set_tally_status(hub_, generation_, "Looking for Relvo…");
    for (;;) {
      ConnectionSource connection{socket_};
      DeadlineSource deadline{retry_deadline_};
      // The case number follows the order of the sources: 0 the browse events, 1 the connection,
      // anything else the retry deadline.
      switch (co_await core::select_ready(events, connection, deadline)) {
        case 0: {
          auto event = co_await events.pop();
          // This text ends the run; run_relvo_tally_with shows it after "Relvo discovery: ".
          if (!event) co_return "stopped (receiving on a closed channel)";
          co_await handle(std::move(*event));
          break;
        }
        case 1: co_await read(); break;
        default:
          // Clearing the deadline first lets a failed connect set a new one. With no usable
          // instance the run waits for further browse events.
          retry_deadline_.reset();
          if (auto instance = pick_relvo_service(preferred_, instances_))
            co_await connect(std::move(*instance));
          else
            set_tally_status(hub_, generation_, "Looking for Relvo…");
      }
    }
  }

 private:
  asio::awaitable<void> handle(net::BrowseEvent event) {
    if (const auto* found = std::get_if<net::ServiceFound>(&event)) {
      auto name = relvo_instance_name(found->full_name);
      // A name already listed is left alone, so a repeated ServiceFound never turns a resolved
      // entry back into an unresolved one.
      if (instances_.contains(name) || instances_.size() >= kMaxRelvoInstances) co_return;
      instances_.emplace(std::move(name), std::nullopt);
    } else if (auto* resolved = std::get_if<net::ServiceResolved>(&event)) {
      auto name = relvo_instance_name(resolved->full_name);
      // A resolution may replace an existing entry when the map is full, but it adds a new name
      // only below kMaxRelvoInstances.
      if (!instances_.contains(name) && instances_.size() >= kMaxRelvoInstances) co_return;
      // is_v6 sorts false before true, and the sort keeps order within each family. For example,
      // [v6a, v4b, v6c, v4d] becomes [v4b, v4d, v6a, v6c], so IPv4 is tried first.
      std::ranges::stable_sort(resolved->addresses, {}, [](const auto& address) { return address.is_v6(); });
      instances_[std::move(name)] = RelvoInstance{std::move(resolved->addresses), resolved->port};
    } else if (const auto* removed = std::get_if<net::ServiceRemoved>(&event)) {
      // Removing an unknown name publishes nothing. Removing the connected instance leaves its
      // socket open.
      if (instances_.erase(relvo_instance_name(removed->full_name)) == 0) co_return;
    } else {
      co_return;
    }
    co_await publish_and_choose();
  }

  asio::awaitable<void> publish_and_choose() {
    std::vector<std::string> names;
    for (const auto& [name, instance] : instances_) names.push_back(name);
    set_discovered_relvo(hub_, generation_, std::move(names));
    // With a connection open or a retry pending, the names are still published but no connection
    // is started here. The deadline branch or a later event picks again.
    if (socket_ || retry_deadline_) co_return;
    if (auto instance = pick_relvo_service(preferred_, instances_)) {
      set_tally_status(hub_, generation_, "Relvo found — connecting…");
      co_await connect(std::move(*instance));
    } else {
      set_tally_status(hub_, generation_, "Looking for Relvo…");
    }
  }

  asio::awaitable<void> connect(RelvoInstance instance) {
    auto connected = co_await connect_relvo_service(std::move(instance), timings_.connect_limit);
    if (!connected) {
      set_tally_status(hub_, generation_, "Relvo: " + connected.error());
      framer_.clear();
      // An empty map is reported on failure, so no earlier tally stays lit.
      set_tally_states(hub_, generation_, {});
      retry_deadline_ = Clock::now() + timings_.retry_pause;
      co_return;
    }
    socket_.emplace(std::move(*connected));
    set_tally_status(hub_, generation_, "Relvo connected");
  }

  asio::awaitable<void> read() {
    auto [error, size] = co_await socket_->async_read_some(asio::buffer(read_buffer_), asio::as_tuple(asio::use_awaitable));
    // A close by the peer drops the connection without a new status.
    if (error == asio::error::eof) co_return lose_connection();
    if (core::unless_aborted(error)) {
      set_tally_status(hub_, generation_, "Relvo: " + error.message());
      co_return lose_connection();
    }
    // Each line that parses replaces the whole tally; lines that do not parse are skipped.
    for (const auto& line : framer_.take_lines({read_buffer_.data(), size}))
      if (auto states = parse_relvo_update(line)) set_tally_states(hub_, generation_, std::move(*states));
  }

  // With the socket gone its source is never ready. The deadline then makes follow pick and
  // connect again after retry_pause.
  void lose_connection() {
    socket_.reset();
    framer_.clear();
    set_tally_states(hub_, generation_, {});
    retry_deadline_ = Clock::now() + timings_.retry_pause;
  }

  // These are held by reference; the run is a local of run_relvo_tally_with, whose parameters
  // outlive it.
  const std::optional<std::string>& preferred_;
  const std::weak_ptr<TallyHub>& hub_;
  const std::uint64_t generation_;
  const RelvoTimings& timings_;

  RelvoInstances instances_;
  std::optional<tcp::socket> socket_;
  RelvoLineFramer framer_;
  std::vector<char> read_buffer_ = std::vector<char>(kReadSize);
  std::optional<Clock::time_point> retry_deadline_;
};

}  // namespace

std::string relvo_instance_name(std::string_view full_name) {
  // For example, "Studio 2.._relvotally._tcp.local." loses the 23-byte type and both dots and
  // becomes "Studio 2".
  if (full_name.size() <= kRelvoServiceType.size() - 1 || !full_name.ends_with(kRelvoServiceType))
    return std::string(full_name);
  full_name.remove_suffix(kRelvoServiceType.size());
  while (full_name.ends_with('.')) full_name.remove_suffix(1);
  return std::string(full_name);
}

std::optional<RelvoInstance> pick_relvo_service(const std::optional<std::string>& preferred,
                                                const RelvoInstances& instances) {
  const auto usable = [](const std::optional<RelvoInstance>& instance) {
    return instance && !instance->addresses.empty();
  };
  // `preferred` counts only when it is resolved with at least one address; otherwise the first
  // usable name in byte order is taken.
  if (preferred)
    if (const auto chosen = instances.find(*preferred); chosen != instances.end() && usable(chosen->second))
      return chosen->second;
  for (const auto& [name, instance] : instances)
    if (usable(instance)) return instance;
  return std::nullopt;
}

asio::awaitable<core::Result<tcp::socket>> connect_relvo_service(RelvoInstance instance,
                                                                 std::chrono::steady_clock::duration limit) {
  auto executor = co_await asio::this_coro::executor;
  // This text survives only for an empty address list; each failed attempt overwrites it.
  std::string last_error = "no address";
  for (const auto& address : instance.addresses) {
    tcp::socket socket(executor);
    auto attempt = co_await net::connect_by(socket, tcp::endpoint(address, instance.port), net::deadline_in(limit));
    if (!attempt) {
      last_error = "connection timed out";
    } else if (!*attempt) {
      last_error = attempt->error();
    } else {
      boost::system::error_code ignored;
      // Turning off send coalescing is best effort; if it fails, the connection is still used.
      socket.set_option(tcp::no_delay(true), ignored);
      co_return std::move(socket);
    }
  }
  co_return core::fail(std::move(last_error));
}

asio::awaitable<void> run_relvo_tally_with(std::optional<std::string> preferred, std::weak_ptr<TallyHub> hub,
                                           std::uint64_t generation, RelvoTimings timings,
                                           RelvoBrowserMaker make_browser) {
  for (;;) {
    std::string failure;
    // A browser that cannot be made, a browse that cannot start and a browse that ended all lead
    // to the same status and pause.
    if (auto browser = make_browser(); !browser) {
      failure = std::move(browser.error());
    } else if (auto events = (*browser)->browse(std::string(kRelvoServiceType)); !events) {
      failure = std::move(events.error());
    } else {
      // A fresh run per browse, so the instance list, socket and framer start empty each time.
      DiscoveryRun run(preferred, hub, generation, timings);
      failure = co_await run.follow(**events);
    }
    set_tally_status(hub, generation, "Relvo discovery: " + failure);
    co_await core::sleep_for(timings.rebrowse_pause);
  }
}

asio::awaitable<void> run_relvo_tally(std::optional<std::string> preferred, std::weak_ptr<TallyHub> hub,
                                      std::uint64_t generation, RelvoTimings timings) {
  auto executor = co_await asio::this_coro::executor;
  // The maker captures the executor and the mDNS timings, so each turn of the loop gets a new
  // browser.
  RelvoBrowserMaker make_browser = [executor, browse = timings.browse] {
    return net::make_mdns_browser(executor, browse);
  };
  co_await run_relvo_tally_with(std::move(preferred), std::move(hub), generation, std::move(timings),
                                std::move(make_browser));
}

}  // namespace tavrin::tally
