/*
 * Wraps dlopen, dlsym and dlclose around one owned handle. Open binds all symbols at once and
 * keeps them local to the handle, symbol looks names up, and the destructor and move assignment
 * close the handle. keep_until_exit pins the library so that later closes leave it mapped. dlerror
 * is cleared before each loader call so that older text is not reported.
 */
#include "platform/dynamic_library.hpp"

#include <dlfcn.h>
#include <link.h>

#include <utility>

namespace tavrin::platform {
namespace {

// dlerror gives its text once and then null, so the fallback covers a failure that left no text.
std::string loader_error(const char* fallback) {
  const char* text = ::dlerror();
  return text ? text : fallback;
}

}  // namespace

core::Result<DynamicLibrary> DynamicLibrary::open(const std::filesystem::path& path) {
  ::dlerror();
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return core::fail(loader_error("cannot load the library"));
  return DynamicLibrary(handle);
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
  if (this != &other) {
    if (handle_) ::dlclose(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

DynamicLibrary::~DynamicLibrary() {
  if (handle_) ::dlclose(handle_);
}

void DynamicLibrary::keep_until_exit() const {
  link_map* map = nullptr;
  // The link map gives the name the library was loaded under, so it can be opened again by that
  // name; without a handle or a map nothing is pinned.
  if (handle_ == nullptr || ::dlinfo(handle_, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return;
  // A second reference that is never given back, on a library marked never to unload.
  ::dlopen(map->l_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

core::Result<void*> DynamicLibrary::symbol(const std::string& name) const {
  if (handle_ == nullptr) return core::fail("the library is not loaded");
  ::dlerror();
  void* address = ::dlsym(handle_, name.c_str());
  if (address == nullptr) return core::fail(loader_error("undefined symbol"));
  return address;
}

}  // namespace tavrin::platform
