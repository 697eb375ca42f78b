#pragma once

#include <QN/HashTable.hpp>

namespace Orvane::Server::Management {

// Whether two sets of records hold the same objects (same keys) with equal content (Equals).
template <typename T>
bool SetsEqual(const QN::HashSet<T>& left, const QN::HashSet<T>& right) {
  if (left.GetSize() != right.GetSize()) return false;
  for (const T& item : left) {
    bool found = false;
    for (const T& other : right) {
      if (other == item) {
        found = item.Equals(other);
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

// Whether two sets of plain values hold the same values.
template <typename T>
bool ValueSetsEqual(const QN::HashSet<T>& left, const QN::HashSet<T>& right) {
  if (left.GetSize() != right.GetSize()) return false;
  for (const T& item : left) {
    if (!right.Contains(item)) return false;
  }
  return true;
}

}  // namespace Orvane::Server::Management
