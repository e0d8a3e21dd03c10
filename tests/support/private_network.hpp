// Moving a test process into network and mount namespaces of its own, so that
// it can use fixed ports and its own host names with no traffic beyond them.
// Needs root. Make it before any thread starts and let it go after they have
// all ended: the process then returns to the namespaces it came from.
#pragma once
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

#include "support/test_support.hpp"

namespace tavrin::test {

// A private network holding only the loopback interface, brought up. With
// `hosts`, name look-ups in this process read that text as /etc/hosts.
class PrivateNetwork {
 public:
  explicit PrivateNetwork(const std::string& hosts = "") {
    if (original_net_ < 0 || original_mounts_ < 0) fail("opening the namespaces");
    if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) fail("unshare");
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) fail("making mounts private");
    bring_loopback_up();
    if (!hosts.empty()) {
      const auto file = folder_.path() / "hosts";
      std::ofstream(file) << hosts;
      if (mount(file.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0) fail("mounting hosts");
    }
  }

  ~PrivateNetwork() {
    setns(original_mounts_, CLONE_NEWNS);
    setns(original_net_, CLONE_NEWNET);
    close(original_mounts_);
    close(original_net_);
  }

  PrivateNetwork(const PrivateNetwork&) = delete;
  PrivateNetwork& operator=(const PrivateNetwork&) = delete;

 private:
  [[noreturn]] static void fail(const char* what) {
    throw std::runtime_error(std::string("private network: ") + what + ": " + std::strerror(errno));
  }

  static void bring_loopback_up() {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) fail("socket");
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP;
    ok = ok && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    close(fd);
    if (!ok) fail("bringing lo up");
  }

  int original_net_ = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
  int original_mounts_ = open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
  TempDir folder_;
};

}  // namespace tavrin::test
