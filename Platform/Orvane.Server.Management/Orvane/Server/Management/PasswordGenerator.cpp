/*
 * Draws each character independently from an alphabet that leaves out I, O, l, 0 and 1.
 */
#include <Orvane/Server/Management/PasswordGenerator.hpp>

#include <algorithm>
#include <random>

namespace Orvane::Server::Management {

QN::UniString PasswordGenerator::NewPassword(size_t length) {
  static constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
  std::random_device random;
  // Both bounds are inclusive and sizeof counts the terminating zero: 57 characters give 58, so
  // indexes run from 0 to 56.
  std::uniform_int_distribution<size_t> pick(0, sizeof(kAlphabet) - 2);
  std::u16string text;
  for (size_t i = 0; i < std::max<size_t>(length, 8); ++i) text += static_cast<char16_t>(kAlphabet[pick(random)]);
  return QN::UniString(std::move(text));
}

}  // namespace Orvane::Server::Management
