#include "net/mdns_browser.hpp"

#include "core/task_handle.hpp"
#include "net/deadline_io.hpp"
#include "net/mdns_packet.hpp"
#include "platform/network_interfaces.hpp"

#include <boost/asio/ip/multicast.hpp>
#include <boost/asio/ip/udp.hpp>

#include <algorithm>
#include <map>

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

struct Instance {
  std::string full_name;
  std::optional<DnsName> host;
  std::uint16_t port = 0;
  std::optional<ServiceResolved> reported;
};

// What one browse knows: its instances and their hosts' addresses.
class BrowseState {
 public:
  BrowseState(DnsName service_type, std::string service_text, std::shared_ptr<BrowseEvents> events)
      : service_type_(std::move(service_type)), service_text_(std::move(service_text)), events_(std::move(events)) {}

  // Takes in one response's records; true when something is now missing
  // that a question could bring (a new instance, a new host).
  bool take(const std::vector<MdnsRecord>& records) {
    bool wants = false;
    for (const auto& record : records)
      if (record.type == DnsType::Ptr && same_dns_name(record.name, service_type_)) wants |= take_pointer(record);
    for (const auto& record : records)
      if (record.type == DnsType::Srv) wants |= take_service(record);
    for (const auto& record : records)
      if (record.address) take_address(record);
    report_resolved();
    return wants;
  }

  // The questions of one round: the service type, then what is missing.
  std::vector<DnsQuestion> questions() const {
    std::vector<DnsQuestion> out{{service_type_, DnsType::Ptr}};
    for (const auto& [key, instance] : instances_) {
      if (!instance.host) {
        if (auto name = parse_instance(instance)) out.push_back({std::move(*name), DnsType::Srv});
      } else if (addresses_of(*instance.host).empty()) {
        out.push_back({*instance.host, DnsType::A});
        out.push_back({*instance.host, DnsType::Aaaa});
      }
    }
    return out;
  }

 private:
  bool take_pointer(const MdnsRecord& record) {
    if (record.target.size() != service_type_.size() + 1 ||
        !same_dns_name(DnsName(record.target.begin() + 1, record.target.end()), service_type_))
      return false;
    const auto key = dns_name_key(record.target);
    const auto known = instances_.find(key);
    if (record.ttl == 0) {
      if (known == instances_.end()) return false;
      events_->push(ServiceRemoved{service_text_, known->second.full_name});
      instances_.erase(known);
      return false;
    }
    if (known != instances_.end() || instances_.size() >= kMaxMdnsInstances) return false;
    Instance instance{record.target.front() + "." + service_text_, std::nullopt, 0, std::nullopt};
    events_->push(ServiceFound{service_text_, instance.full_name});
    instances_.emplace(key, std::move(instance));
    return true;
  }

  bool take_service(const MdnsRecord& record) {
    const auto known = instances_.find(dns_name_key(record.name));
    if (known == instances_.end()) return false;
    auto& instance = known->second;
    if (record.ttl == 0) {
      instance.host.reset();
      return false;
    }
    const bool new_host = !instance.host || !same_dns_name(*instance.host, record.target);
    instance.host = record.target;
    instance.port = record.port;
    return new_host && addresses_of(record.target).empty();
  }

  void take_address(const MdnsRecord& record) {
    const auto key = dns_name_key(record.name);
    const bool wanted = std::ranges::any_of(instances_, [&](const auto& entry) {
      return entry.second.host && dns_name_key(*entry.second.host) == key;
    });
    auto& addresses = hosts_[key];
    const auto known = std::ranges::find(addresses, *record.address);
    if (record.ttl == 0) {
      if (known != addresses.end()) addresses.erase(known);
    } else if (wanted && known == addresses.end() && addresses.size() < kMaxMdnsHostAddresses) {
      addresses.push_back(*record.address);
    }
    if (addresses.empty()) hosts_.erase(key);
  }

  void report_resolved() {
    std::erase_if(hosts_, [&](const auto& host) {
      return std::ranges::none_of(instances_, [&](const auto& entry) {
        return entry.second.host && dns_name_key(*entry.second.host) == host.first;
      });
    });
    for (auto& [key, instance] : instances_) {
      if (!instance.host) continue;
      auto addresses = addresses_of(*instance.host);
      if (addresses.empty()) continue;
      ServiceResolved resolved{instance.full_name, std::move(addresses), instance.port};
      if (instance.reported == resolved) continue;
      instance.reported = resolved;
      events_->push(std::move(resolved));
    }
  }

  std::vector<asio::ip::address> addresses_of(const DnsName& host) const {
    const auto found = hosts_.find(dns_name_key(host));
    return found == hosts_.end() ? std::vector<asio::ip::address>() : found->second;
  }

  std::optional<DnsName> parse_instance(const Instance& instance) const {
    DnsName name{instance.full_name.substr(0, instance.full_name.size() - service_text_.size() - 1)};
    name.insert(name.end(), service_type_.begin(), service_type_.end());
    return name;
  }

  const DnsName service_type_;
  const std::string service_text_;
  const std::shared_ptr<BrowseEvents> events_;
  std::map<std::string, Instance> instances_;
  std::map<std::string, std::vector<asio::ip::address>> hosts_;
};

// Sends `questions` out of every interface, in messages of a bounded size.
void ask(udp::socket& socket, const std::vector<asio::ip::address_v4>& interfaces,
         const std::vector<DnsQuestion>& questions) {
  const udp::endpoint group(asio::ip::make_address_v4(kMdnsGroup), kMdnsPort);
  for (std::size_t first = 0; first < questions.size(); first += kQuestionsPerQuery) {
    const auto count = std::min(kQuestionsPerQuery, questions.size() - first);
    const auto message = encode_mdns_query(std::span(questions).subspan(first, count));
    for (const auto& local : interfaces) {
      boost::system::error_code ignored;
      socket.set_option(asio::ip::multicast::outbound_interface(local), ignored);
      socket.send_to(asio::buffer(message), group, 0, ignored);
    }
  }
}

asio::awaitable<void> run_browse(udp::socket socket, std::vector<asio::ip::address_v4> interfaces,
                                 BrowseState state, std::shared_ptr<BrowseEvents> events, MdnsTimings timings) {
  std::vector<std::uint8_t> buffer(kMaxMdnsPacketSize);
  auto interval = timings.first_query_interval;
  auto next_round = Clock::now();
  for (;;) {
    if (Clock::now() >= next_round) {
      ask(socket, interfaces, state.questions());
      next_round = Clock::now() + interval;
      interval = std::min(interval * 2, timings.max_query_interval);
    }
    udp::endpoint sender;
    auto received = co_await receive_from_by(socket, asio::buffer(buffer), sender, next_round);
    if (!received) continue;
    if (!*received) break;
    auto records = decode_mdns_response(std::span(buffer).first(**received));
    if (records && state.take(*records)) next_round = std::min(next_round, Clock::now() + timings.resolve_delay);
  }
  events->close();
}

class MdnsBrowser final : public ServiceBrowser {
 public:
  MdnsBrowser(asio::any_io_executor executor, MdnsTimings timings)
      : executor_(std::move(executor)), timings_(timings) {}
  ~MdnsBrowser() override {
    task_.abort();
    if (events_) events_->close();
  }

  core::Result<std::shared_ptr<BrowseEvents>> browse(std::string service_type) override {
    auto type = parse_dns_name(service_type);
    if (!type) return core::fail("bad service type");
    auto listed = platform::list_ipv4_interfaces();
    if (!listed) return core::fail(std::move(listed.error()));

    udp::socket socket(executor_);
    boost::system::error_code error;
    socket.open(udp::v4(), error);
    if (!error) socket.set_option(udp::socket::reuse_address(true), error);
    if (!error) socket.bind(udp::endpoint(asio::ip::address_v4::any(), kMdnsPort), error);
    if (!error) socket.set_option(asio::ip::multicast::hops(kMdnsHops), error);
    if (error) return core::fail(error.message());
    std::vector<asio::ip::address_v4> interfaces;
    for (const auto& candidate : *listed) {
      if (!candidate.up) continue;
      const asio::ip::address_v4 local(candidate.address);
      boost::system::error_code join_error;
      socket.set_option(asio::ip::multicast::join_group(asio::ip::make_address_v4(kMdnsGroup), local), join_error);
      if (!join_error) interfaces.push_back(local);
    }
    if (interfaces.empty()) return core::fail("no network interface takes multicast");

    task_.abort();
    if (events_) events_->close();
    events_ = std::make_shared<BrowseEvents>();
    events_->push(BrowseStarted{});
    BrowseState state(std::move(*type), std::move(service_type), events_);
    task_ = core::TaskHandle::spawn(executor_, run_browse(std::move(socket), std::move(interfaces), std::move(state),
                                                          events_, timings_));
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
