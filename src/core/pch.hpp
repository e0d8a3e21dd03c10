// Heavy headers compiled once per target.
#pragma once
#include <boost/asio.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <nlohmann/json.hpp>
#include <expected>
#include <string>
#include <vector>
#include <memory>
#include <optional>
