/*
 * Builds two network namespaces joined by a veth pair by running the `ip` program in child
 * processes, and deletes them when the NetnsPair is destroyed. `create` adds the first namespace,
 * then the second, then the link, addresses, loopback and multicast routes. It stops at the first
 * step that fails. `run_in_netns` runs code on a thread that has joined one of the namespaces.
 */
#include "support/netns.hpp"
#include "support/exec_argv.hpp"

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace tavrin::test {
namespace {

// Runs `ip` with the arguments, its output discarded; true on success.
bool ip(std::vector<std::string> args) {
  args.insert(args.begin(), "ip");
  // Built before the fork, so the child only calls dup2, execvp and _exit.
  const auto argv = exec_argv(args);
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    execvp("ip", argv.data());
    _exit(127);
  }
  int status = 0;
  // An exec that fails exits with 127, so a missing `ip` also counts as failure.
  if (waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::unique_ptr<NetnsPair> NetnsPair::create(std::string& why_not) {
  if (geteuid() != 0) {
    why_not = "needs root for network namespaces";
    return nullptr;
  }
  static std::atomic<int> counter{0};
  // For example, pid 4321 with counter 0 gives "tvt4321x0a" and "tvt4321x0b", so each call in each
  // process gets its own names.
  const auto stem = "tvt" + std::to_string(getpid()) + "x" + std::to_string(counter++);
  std::unique_ptr<NetnsPair> pair(new NetnsPair(stem + "a", stem + "b"));
  if (!ip({"netns", "add", pair->first_})) {
    // Cleared so the destructor deletes no namespace that was never added.
    pair->first_.clear();
    pair->second_.clear();
    why_not = "ip netns add failed";
    return nullptr;
  }
  const bool made =
      ip({"netns", "add", pair->second_}) &&
      ip({"-n", pair->first_, "link", "add", "va", "type", "veth", "peer", "name", "vb", "netns",
          pair->second_}) &&
      ip({"-n", pair->first_, "addr", "add", std::string(first_address) + "/24", "dev", "va"}) &&
      ip({"-n", pair->second_, "addr", "add", std::string(second_address) + "/24", "dev", "vb"}) &&
      ip({"-n", pair->second_, "addr", "add", std::string(extra_address) + "/24", "dev", "vb"}) &&
      ip({"-n", pair->first_, "link", "set", "lo", "up"}) &&
      ip({"-n", pair->second_, "link", "set", "lo", "up"}) &&
      ip({"-n", pair->first_, "link", "set", "va", "up"}) &&
      ip({"-n", pair->second_, "link", "set", "vb", "up"}) &&
      ip({"-n", pair->first_, "route", "add", "224.0.0.0/4", "dev", "va"}) &&
      ip({"-n", pair->second_, "route", "add", "224.0.0.0/4", "dev", "vb"});
  // Dropping `pair` runs its destructor, which deletes both namespace names, including any that
  // were already added.
  if (!made) {
    why_not = "setting up the veth pair failed";
    return nullptr;
  }
  return pair;
}

NetnsPair::NetnsPair(std::string first, std::string second)
    : first_(std::move(first)), second_(std::move(second)) {}

NetnsPair::~NetnsPair() {
  // Deleting a namespace removes the veth end inside it, and with it the peer.
  if (!first_.empty()) ip({"netns", "del", first_});
  if (!second_.empty()) ip({"netns", "del", second_});
}

bool NetnsPair::set_first_link_up(bool up) const {
  if (!ip({"-n", first_, "link", "set", "va", up ? "up" : "down"})) return false;
  // Going down took the route with it.
  return !up || ip({"-n", first_, "route", "replace", "224.0.0.0/4", "dev", "va"});
}

bool run_in_netns(const std::string& name, const std::function<void()>& body) {
  bool entered = false;
  // setns moves only the calling thread, so the test's own thread stays in its namespace.
  // `entered` is read only after join.
  std::thread thread([&] {
    const int fd = open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    entered = setns(fd, CLONE_NEWNET) == 0;
    close(fd);
    if (entered) body();
  });
  thread.join();
  return entered;
}

}  // namespace tavrin::test
