/*
 * Holds the browse's view of the network as three layers linked by name keys. Pointer records
 * create instances, an instance's SRV record names a host and port, and address records fill
 * hosts_ only for hosts some instance's SRV names. After each change, report_resolved compares
 * every instance's current port and addresses with what it last reported and emits only the
 * differences. expire, questions and next_deadline all walk the same leases, so the caller must
 * pass non-decreasing times and call expire and questions at the deadlines next_deadline returns.
 */
#include "net/mdns_browse_state.hpp"

#include <algorithm>
#include <set>
#include <utility>

namespace tavrin::net {

namespace {

// A record heard this long before a cache-flush record of its name and type
// is replaced by it; the ones heard with it stay.
constexpr auto kFlushAge = std::chrono::seconds(1);

bool same_family(const boost::asio::ip::address& a, const boost::asio::ip::address& b) {
  // A cache flush touches only addresses of the record's own family, since A and AAAA are
  // different record types.
  return a.is_v4() == b.is_v4();
}

}  // namespace

MdnsBrowseState::Clock::time_point MdnsBrowseState::Lease::refresh_at() const {
  // Refresh counts 0 to 3 give 80, 85, 90 and 95 % plus this lease's jitter. Example: a 120 s
  // lease with jitter 0.01 is first due 0.81 × 120 = 97.2 s after it was heard.
  const double fraction = 0.80 + 0.05 * refreshes + jitter;
  return heard + std::chrono::duration_cast<Clock::duration>(ttl * fraction);
}

MdnsBrowseState::MdnsBrowseState(DnsName service_type, std::string service_text)
    : service_type_(std::move(service_type)), service_text_(std::move(service_text)) {}

bool MdnsBrowseState::take(const std::vector<MdnsRecord>& records, Clock::time_point now,
                           std::vector<BrowseEvent>& events) {
  bool wants = false;
  // Pointers are taken first so that an SRV in the same response finds its new instance. SRVs come
  // before addresses so that wanted_host already sees the host they name.
  for (const auto& record : records)
    if (record.type == DnsType::Ptr && same_dns_name(record.name, service_type_))
      wants |= take_pointer(record, now, events);
  for (const auto& record : records)
    if (record.type == DnsType::Srv) wants |= take_service(record, now);
  for (const auto& record : records)
    if (record.address) take_address(record, now);
  report_resolved(events);
  return wants;
}

void MdnsBrowseState::expire(Clock::time_point now, std::vector<BrowseEvent>& events) {
  bool removed = false;
  for (auto it = instances_.begin(); it != instances_.end();) {
    auto& instance = it->second;
    // Removing an instance drops its SRV with it, and hosts it alone named are pruned by
    // report_resolved.
    if (instance.pointer.expires() <= now) {
      events.emplace_back(ServiceRemoved{service_text_, instance.full_name});
      it = instances_.erase(it);
      removed = true;
      continue;
    }
    if (instance.service && instance.service->lease.expires() <= now) {
      instance.service.reset();
      removed = true;
    }
    ++it;
  }
  for (auto& [key, addresses] : hosts_)
    removed |= std::erase_if(addresses, [&](const HostAddress& known) { return known.lease.expires() <= now; }) > 0;
  // With nothing gone, what was reported last still holds.
  if (removed) report_resolved(events);
}

std::vector<DnsQuestion> MdnsBrowseState::questions(Clock::time_point now, bool full_round) {
  std::vector<DnsQuestion> out;
  std::set<std::pair<std::string, DnsType>> asked;
  const auto ask = [&](const DnsName& name, DnsType type) {
    // Questions are deduplicated by name key and type, so instances sharing a host ask about it
    // once.
    if (asked.emplace(dns_name_key(name), type).second) out.push_back({name, type});
  };
  // Marks the lease's refresh points up to `now` as asked; true when one was due.
  const auto refresh = [&](Lease& lease) {
    const bool due = lease.due(now);
    while (lease.due(now)) ++lease.refreshes;
    return due;
  };

  bool pointer_due = false;
  // |= rather than || so every instance's due lease advances its count, not just the first. One
  // pointer question refreshes them all.
  for (auto& [key, instance] : instances_) pointer_due |= refresh(instance.pointer);
  if (full_round || pointer_due) ask(service_type_, DnsType::Ptr);
  for (auto& [key, instance] : instances_) {
    if (!instance.service) {
      if (full_round) ask(instance.name, DnsType::Srv);
      continue;
    }
    if (refresh(instance.service->lease)) ask(instance.name, DnsType::Srv);
    const auto host = hosts_.find(dns_name_key(instance.service->host));
    if (host == hosts_.end() || host->second.empty()) {
      // Addresses of an unresolved host are asked for only in full rounds, in both families.
      if (full_round) {
        ask(instance.service->host, DnsType::A);
        ask(instance.service->host, DnsType::Aaaa);
      }
      continue;
    }
    for (auto& known : host->second)
      if (refresh(known.lease)) ask(instance.service->host, known.address.is_v4() ? DnsType::A : DnsType::Aaaa);
  }
  return out;
}

std::optional<MdnsBrowseState::Clock::time_point> MdnsBrowseState::next_deadline() const {
  std::optional<Clock::time_point> next;
  const auto consider = [&](const Lease& lease) {
    // After its four refresh points, a lease's only remaining deadline is its expiry.
    const auto at = lease.refreshes < 4 ? lease.refresh_at() : lease.expires();
    if (!next || at < *next) next = at;
  };
  for (const auto& [key, instance] : instances_) {
    consider(instance.pointer);
    if (instance.service) consider(instance.service->lease);
  }
  for (const auto& [key, addresses] : hosts_)
    for (const auto& known : addresses) consider(known.lease);
  return next;
}

MdnsBrowseState::Lease MdnsBrowseState::lease(const MdnsRecord& record, Clock::time_point now) {
  // Each hearing draws fresh jitter and restarts the refresh count at zero.
  std::uniform_real_distribution<double> jitter(0.0, 0.02);
  return Lease{now, std::chrono::seconds(record.ttl), jitter(random_), 0};
}

bool MdnsBrowseState::take_pointer(const MdnsRecord& record, Clock::time_point now,
                                   std::vector<BrowseEvent>& events) {
  // The target must be the service type with exactly one label in front. Example: for
  // "_http._tcp.local", "Printer._http._tcp.local" passes and gets the full name "Printer" + "." +
  // the service text.
  if (record.target.size() != service_type_.size() + 1 ||
      !same_dns_name(DnsName(record.target.begin() + 1, record.target.end()), service_type_))
    return false;
  const auto key = dns_name_key(record.target);
  const auto known = instances_.find(key);
  if (record.ttl == 0) {
    if (known == instances_.end()) return false;
    events.emplace_back(ServiceRemoved{service_text_, known->second.full_name});
    instances_.erase(known);
    return false;
  }
  // Hearing a known instance again only renews its lease, with no event.
  if (known != instances_.end()) {
    known->second.pointer = lease(record, now);
    return false;
  }
  // At the limit, new instances are dropped without an event until some are removed.
  if (instances_.size() >= kMaxMdnsInstances) return false;
  Instance instance{record.target, record.target.front() + "." + service_text_, lease(record, now), std::nullopt,
                    std::nullopt};
  events.emplace_back(ServiceFound{service_text_, instance.full_name});
  instances_.emplace(key, std::move(instance));
  return true;
}

bool MdnsBrowseState::take_service(const MdnsRecord& record, Clock::time_point now) {
  const auto known = instances_.find(dns_name_key(record.name));
  // An SRV for an instance not (yet) known is ignored.
  if (known == instances_.end()) return false;
  auto& service = known->second.service;
  if (record.ttl == 0) {
    service.reset();
    return false;
  }
  const bool new_host = !service || !same_dns_name(service->host, record.target);
  service = Service{record.target, record.port, lease(record, now)};
  // True only when the instance points at a different host for which no address is held yet, so a
  // question for it is worth sending.
  return new_host && addresses_of(record.target).empty();
}

void MdnsBrowseState::take_address(const MdnsRecord& record, Clock::time_point now) {
  const auto key = dns_name_key(record.name);
  const auto host = hosts_.find(key);
  if (record.ttl == 0) {
    // A goodbye is honoured even for a host no longer wanted.
    if (host != hosts_.end())
      std::erase_if(host->second, [&](const HostAddress& known) { return known.address == *record.address; });
    return;
  }
  if (!wanted_host(key)) return;
  auto& addresses = hosts_[key];
  if (record.cache_flush) {
    for (auto& known : addresses) {
      // Skipped are the record's own address, the other family, addresses heard within the last
      // second, and those expiring within the next second anyway.
      if (known.address == *record.address || !same_family(known.address, *record.address) ||
          known.lease.heard + kFlushAge > now || known.lease.expires() <= now + kFlushAge)
        continue;
      // Example: an address heard 10 s ago with 100 s left now expires one second from now. Its
      // refresh count of 4 keeps it out of questions.
      known.lease = Lease{now, kFlushAge, 0, 4};
    }
  }
  const auto known = std::ranges::find(addresses, *record.address, &HostAddress::address);
  if (known != addresses.end()) {
    known->lease = lease(record, now);
    return;
  }
  if (addresses.size() >= kMaxMdnsHostAddresses)
    addresses.erase(std::ranges::min_element(addresses, {}, [](const HostAddress& a) { return a.lease.expires(); }));
  addresses.push_back({*record.address, lease(record, now)});
}

bool MdnsBrowseState::wanted_host(const std::string& key) const {
  return std::ranges::any_of(instances_, [&](const auto& entry) {
    return entry.second.service && dns_name_key(entry.second.service->host) == key;
  });
}

void MdnsBrowseState::report_resolved(std::vector<BrowseEvent>& events) {
  std::set<std::string> wanted;
  for (const auto& [key, instance] : instances_)
    if (instance.service) wanted.insert(dns_name_key(instance.service->host));
  // Hosts are dropped here once empty or no longer named by any instance's SRV.
  std::erase_if(hosts_, [&](const auto& host) { return host.second.empty() || !wanted.contains(host.first); });
  for (auto& [key, instance] : instances_) {
    std::optional<ServiceResolved> resolved;
    if (instance.service) {
      auto addresses = addresses_of(instance.service->host);
      if (!addresses.empty())
        resolved = ServiceResolved{instance.full_name, std::move(addresses), instance.service->port};
    }
    // Once reported, an instance that loses its port or its last address is
    // reported again without any address.
    if (!resolved && instance.reported && !instance.reported->addresses.empty())
      resolved = ServiceResolved{instance.full_name, {}, instance.reported->port};
    // Equal to what was reported last, nothing is emitted, so repeated calls report only changes.
    if (!resolved || instance.reported == resolved) continue;
    instance.reported = resolved;
    events.emplace_back(std::move(*resolved));
  }
}

std::vector<boost::asio::ip::address> MdnsBrowseState::addresses_of(const DnsName& host) const {
  std::vector<boost::asio::ip::address> out;
  if (const auto found = hosts_.find(dns_name_key(host)); found != hosts_.end())
    for (const auto& known : found->second) out.push_back(known.address);
  return out;
}

}  // namespace tavrin::net
