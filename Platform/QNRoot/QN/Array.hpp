#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <initializer_list>
#include <vector>

#include <QN/Exceptions.hpp>

namespace QN {

inline constexpr size_t MaxUIndex = static_cast<size_t>(-1);

// An indexed sequence over a standard container. Indices are 0-based; an index out of range throws
// QN::IllegalArgumentException.
//
// Thread rules: not synchronised; guard shared instances with a lock.
template <typename T, typename Storage>
class SequenceBase {
 public:
  SequenceBase() = default;
  SequenceBase(std::initializer_list<T> items) : items_(items) {}

  size_t GetSize() const { return items_.size(); }
  bool IsEmpty() const { return items_.empty(); }
  void Clear() { items_.clear(); }

  T& operator[](size_t index) { return items_[Checked(index)]; }
  const T& operator[](size_t index) const { return items_[Checked(index)]; }
  T& GetFirst() { return (*this)[0]; }
  const T& GetFirst() const { return (*this)[0]; }
  T& GetLast() { return (*this)[IsEmpty() ? 0 : GetSize() - 1]; }
  const T& GetLast() const { return (*this)[IsEmpty() ? 0 : GetSize() - 1]; }

  void Push(const T& item) { items_.push_back(item); }
  void Push(T&& item) { items_.push_back(std::move(item)); }
  // REQUIRES: not empty.
  T Pop() {
    T last = std::move(GetLast());
    items_.pop_back();
    return last;
  }
  // REQUIRES: index <= GetSize().
  void Insert(size_t index, const T& item) {
    if (index > items_.size()) QN_THROW(IllegalArgumentException, "Index out of range.");
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), item);
  }
  void Delete(size_t index) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(Checked(index))); }
  // Removes the first element equal to `item`; returns whether one was found.
  bool DeleteFirst(const T& item) {
    size_t index = FindFirst(item);
    if (index == MaxUIndex) return false;
    Delete(index);
    return true;
  }

  size_t FindFirst(const T& item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? MaxUIndex : static_cast<size_t>(it - items_.begin());
  }
  template <typename Predicate>
  size_t FindFirstIf(Predicate predicate) const {
    auto it = std::find_if(items_.begin(), items_.end(), predicate);
    return it == items_.end() ? MaxUIndex : static_cast<size_t>(it - items_.begin());
  }
  bool Contains(const T& item) const { return FindFirst(item) != MaxUIndex; }

  // Stable sort with a "less than" predicate.
  template <typename Less = std::less<T>>
  void Sort(Less less = Less()) {
    std::stable_sort(items_.begin(), items_.end(), less);
  }

  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  bool operator==(const SequenceBase& other) const = default;

 protected:
  size_t Checked(size_t index) const {
    if (index >= items_.size()) QN_THROW(IllegalArgumentException, "Index out of range.");
    return index;
  }
  Storage items_;
};

// A growable array; element addresses may move as it grows.
template <typename T>
class Array : public SequenceBase<T, std::vector<T>> {
 public:
  using SequenceBase<T, std::vector<T>>::SequenceBase;
  const T* GetData() const { return this->items_.data(); }
};

// An array with an initial fixed buffer in the original library; here the same as Array.
template <typename T, size_t FixedSize = 8>
class ArrayFB : public Array<T> {
 public:
  using Array<T>::Array;
};

// An array stored in pages: element addresses stay put while it grows at either end.
template <typename T, size_t PageSize = 8>
class PagedArray : public SequenceBase<T, std::deque<T>> {
 public:
  using SequenceBase<T, std::deque<T>>::SequenceBase;
};

// An array whose element addresses stay put while it grows.
template <typename T>
class StableArray : public SequenceBase<T, std::deque<T>> {
 public:
  using SequenceBase<T, std::deque<T>>::SequenceBase;
};

}  // namespace QN
