// Network namespaces for tests that need fixed ports or several addresses:
// two namespaces joined by a veth pair, created with `ip` and removed again.
// Multicast goes out over the pair in both.
// Nothing is created on the host's own interfaces.
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace tavrin::test {

class NetnsPair {
 public:
  // Addresses on the veth pair (prefix /24): the first namespace has
  // first_address, the second has second_address and extra_address.
  static constexpr const char* first_address = "10.250.0.1";
  static constexpr const char* second_address = "10.250.0.2";
  static constexpr const char* extra_address = "10.250.0.3";

  // Creates the pair; nullptr (with the reason in `why_not`) when the process
  // is not root or `ip netns` fails.
  static std::unique_ptr<NetnsPair> create(std::string& why_not);
  ~NetnsPair();
  NetnsPair(const NetnsPair&) = delete;
  NetnsPair& operator=(const NetnsPair&) = delete;

  const std::string& first() const { return first_; }
  const std::string& second() const { return second_; }

  // Takes the first namespace's end of the pair down, or brings it up again
  // with its multicast route; true on success.
  bool set_first_link_up(bool up) const;

 private:
  NetnsPair(std::string first, std::string second);
  std::string first_;
  std::string second_;
};

// Runs `body` on a new thread that has entered the named namespace, and waits
// for it. Threads `body` starts (a Runtime's pool, a stand-in's thread) and the
// sockets they create belong to that namespace too. Returns false, without
// running `body`, when the namespace cannot be entered.
bool run_in_netns(const std::string& name, const std::function<void()>& body);

}  // namespace tavrin::test
