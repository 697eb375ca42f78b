#pragma once

#include <cstddef>

#include <QN/UniString.hpp>

namespace Orvane::Server::Management {

// Makes passwords for new accounts from a cryptographic random source.
class PasswordGenerator {
 public:
  // A password of `length` letters and digits (at least 8).
  static QN::UniString NewPassword(size_t length = 12);
};

}  // namespace Orvane::Server::Management
