#pragma once

#include <cstddef>
#include <deque>
#include <utility>

#include <QN/Exceptions.hpp>

namespace QN {

template <typename A, typename B>
using Pair = std::pair<A, B>;

// A first-in first-out queue.
//
// Thread rules: one thread at a time.
template <typename T>
class Queue {
 public:
  size_t GetSize() const { return items_.size(); }
  bool IsEmpty() const { return items_.empty(); }
  void Clear() { items_.clear(); }
  void Push(T item) { items_.push_back(std::move(item)); }
  // REQUIRES: not empty; otherwise throws QN::IllegalReferenceException.
  T Pop() {
    T first = std::move(GetFirst());
    items_.pop_front();
    return first;
  }
  T& GetFirst() {
    if (items_.empty()) QN_THROW(IllegalReferenceException, "Queue is empty.");
    return items_.front();
  }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::deque<T> items_;
};

}  // namespace QN
