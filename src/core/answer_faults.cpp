/*
 * Logs an exception that reached a request's edge and returns its text as the failure.
 */
#include "core/answer_faults.hpp"

#include "core/app_log.hpp"

namespace tavrin::core {

std::unexpected<std::string> unexpected_failure(const std::exception& failure) {
  log_error(std::string("command failed unexpectedly: ") + failure.what());
  return fail(failure.what());
}

}  // namespace tavrin::core
