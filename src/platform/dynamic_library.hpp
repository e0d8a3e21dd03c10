// A shared library loaded at run time, unloaded when the object goes.
#pragma once
#include <filesystem>
#include <string>

#include "core/result.hpp"

namespace tavrin::platform {

class DynamicLibrary {
 public:
  // Loads the library by path (a bare name is searched for the way the
  // system loader does). The error is the loader's own text.
  static core::Result<DynamicLibrary> open(const std::filesystem::path& path);

  // Holds no library.
  DynamicLibrary() = default;
  DynamicLibrary(DynamicLibrary&& other) noexcept;
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
  ~DynamicLibrary();

  // Keeps the library in the process until the process ends, whatever becomes
  // of this object: for libraries whose own threads may outlive every user.
  void keep_until_exit() const;

  // The address of an exported symbol; the error is the loader's text.
  core::Result<void*> symbol(const std::string& name) const;

  // The exported function `name`, typed as F (a function type).
  template <typename F>
  core::Result<F*> function(const std::string& name) const {
    auto address = symbol(name);
    if (!address) return std::unexpected(address.error());
    return reinterpret_cast<F*>(*address);
  }

 private:
  explicit DynamicLibrary(void* handle) : handle_(handle) {}
  void* handle_ = nullptr;
};

}  // namespace tavrin::platform
