// A MIDI system for tests: the ports it lists are set by the test, and bytes
// are delivered on an open port's connection as a device would send them.
#pragma once
#include "platform/midi_ports.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tavrin::test {

class FakeMidiPorts final : public platform::MidiPorts {
 public:
  void set_ports(std::vector<platform::MidiPortListing> ports) {
    std::lock_guard lock(shared_->mutex);
    ports_ = std::move(ports);
  }

  // Opening a port with this interface name fails while `fail` holds.
  void fail_open(const std::string& interface_name, bool fail) {
    std::lock_guard lock(shared_->mutex);
    if (fail) {
      failing_.insert(interface_name);
    } else {
      failing_.erase(interface_name);
    }
  }

  // Delivers `bytes` as one message on the open port with this interface
  // name; false when it is not open.
  bool deliver(const std::string& interface_name, const std::vector<std::uint8_t>& bytes) {
    std::shared_ptr<platform::MidiDelivery> delivery;
    {
      std::lock_guard lock(shared_->mutex);
      const auto it = shared_->open.find(interface_name);
      if (it == shared_->open.end()) return false;
      delivery = it->second;
    }
    (*delivery)(bytes);
    return true;
  }

  // The interface names of the open ports.
  std::vector<std::string> open_ports() const {
    std::lock_guard lock(shared_->mutex);
    std::vector<std::string> names;
    for (const auto& [name, delivery] : shared_->open) names.push_back(name);
    return names;
  }

  int opens() const {
    std::lock_guard lock(shared_->mutex);
    return opens_;
  }

  std::vector<platform::MidiPortListing> list_ports() override {
    std::lock_guard lock(shared_->mutex);
    return ports_;
  }

  core::Result<std::unique_ptr<platform::MidiConnection>> open_port(const platform::MidiPortListing& port,
                                                                   platform::MidiDelivery deliver) override {
    std::lock_guard lock(shared_->mutex);
    if (std::ranges::find(ports_, port) == ports_.end()) return core::fail("the port is no longer listed");
    if (failing_.contains(port.interface_name)) return core::fail("the port did not open");
    ++opens_;
    shared_->open[port.interface_name] = std::make_shared<platform::MidiDelivery>(std::move(deliver));
    return std::make_unique<Connection>(shared_, port.interface_name);
  }

 private:
  // What a connection shares with the system that opened it.
  struct Open {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<platform::MidiDelivery>> open;
  };

  class Connection final : public platform::MidiConnection {
   public:
    Connection(std::shared_ptr<Open> open, std::string name) : open_(std::move(open)), name_(std::move(name)) {}
    ~Connection() override {
      std::lock_guard lock(open_->mutex);
      open_->open.erase(name_);
    }

   private:
    std::shared_ptr<Open> open_;
    std::string name_;
  };

  std::shared_ptr<Open> shared_ = std::make_shared<Open>();
  std::vector<platform::MidiPortListing> ports_;
  std::set<std::string> failing_;
  int opens_ = 0;
};

}  // namespace tavrin::test
