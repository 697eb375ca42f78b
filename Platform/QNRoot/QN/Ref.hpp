#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

#include <QN/Exceptions.hpp>

// GCC 12 reports the count's use after the block's deletion on paths where another reference still held
// it (the count was above one there), a known false positive of its inlining analysis for reference counts.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#define QN_REF_DIAGNOSTICS_PUSHED
#endif

namespace QN {

// A reference count for objects used by one thread at a time.
class Counter {
 public:
  using Value = uint32_t;
  void Increment() { ++value_; }
  // Returns true when the count reached zero.
  bool Decrement() { return --value_ == 0; }
  Value Get() const { return value_; }

 private:
  Value value_ = 1;
};

// A reference count for objects shared between threads.
class AtomicCounter {
 public:
  using Value = uint32_t;
  void Increment() { value_.fetch_add(1, std::memory_order_relaxed); }
  bool Decrement() { return value_.fetch_sub(1, std::memory_order_acq_rel) == 1; }
  Value Get() const { return value_.load(std::memory_order_acquire); }

 private:
  std::atomic<Value> value_{1};
};

namespace ref_detail {

template <typename CounterT>
struct Block {
  CounterT counter;
  void (*destroy)(void*);
  void* object;
};

}  // namespace ref_detail

// A counted reference. Copies share one count; the object is deleted when the last reference goes. Using an
// empty reference throws QN::NullReferenceException "Null reference.". A reference to a derived class
// converts to one to its base; Cast<U>() converts the other way and throws QN::ClassCastException
// "Bad cast." when the object is not a U.
//
// Thread rules: with Counter, every reference to one object must stay on one thread at a time. With
// AtomicCounter (CountedPtr) distinct references to one object may be copied and released on different
// threads; one reference object itself is not synchronised.
template <typename T, typename CounterT = Counter>
class Ref {
 public:
  using Element = T;

  Ref() noexcept = default;
  Ref(std::nullptr_t) noexcept {}  // NOLINT
  // Takes ownership of `object` (may be null).
  explicit Ref(T* object) {
    if (object == nullptr) return;
    try {
      block_ = new ref_detail::Block<CounterT>{CounterT(), &Destroy, static_cast<void*>(object)};
    } catch (...) {
      delete object;
      throw;
    }
    ptr_ = object;
  }
  Ref(const Ref& other) noexcept : ptr_(other.ptr_), block_(other.block_) { Retain(); }
  Ref(Ref&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)), block_(std::exchange(other.block_, nullptr)) {}
  template <typename U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U, CounterT>& other)
  noexcept : ptr_(other.ptr_), block_(other.block_) {  // NOLINT
    Retain();
  }
  ~Ref() { Drop(); }

  Ref& operator=(Ref other) noexcept {
    std::swap(ptr_, other.ptr_);
    std::swap(block_, other.block_);
    return *this;
  }

  T* operator->() const { return &Checked(); }
  T& operator*() const { return Checked(); }
  // The object, or null for an empty reference.
  T* Get() const noexcept { return ptr_; }
  bool IsNull() const noexcept { return ptr_ == nullptr; }
  explicit operator bool() const noexcept { return ptr_ != nullptr; }
  // How many references share the object; 0 for an empty reference.
  typename CounterT::Value GetRefCount() const { return block_ != nullptr ? block_->counter.Get() : 0; }
  void Clear() { Ref().swap(*this); }
  void swap(Ref& other) noexcept {
    std::swap(ptr_, other.ptr_);
    std::swap(block_, other.block_);
  }

  // REQUIRES: the object is a U (or the reference is empty); otherwise throws QN::ClassCastException.
  template <typename U>
  Ref<U, CounterT> Cast() const {
    Ref<U, CounterT> result = TryCast<U>();
    if (ptr_ != nullptr && result.IsNull()) QN_THROW(ClassCastException, "Bad cast.");
    return result;
  }
  // An empty reference when the object is not a U.
  template <typename U>
  Ref<U, CounterT> TryCast() const {
    Ref<U, CounterT> result;
    U* cast = dynamic_cast<U*>(ptr_);
    if (cast == nullptr) return result;
    result.ptr_ = cast;
    result.block_ = block_;
    Retain();
    return result;
  }

  uint32_t GenerateHashValue() const {
    return static_cast<uint32_t>(std::hash<const void*>()(static_cast<const void*>(ptr_)));
  }
  template <typename U>
  bool operator==(const Ref<U, CounterT>& other) const noexcept {
    return static_cast<const void*>(ptr_) == static_cast<const void*>(other.Get());
  }
  bool operator==(std::nullptr_t) const noexcept { return ptr_ == nullptr; }

 private:
  template <typename, typename>
  friend class Ref;

  static void Destroy(void* object) { delete static_cast<T*>(object); }

  T& Checked() const {
    if (ptr_ == nullptr) QN_THROW(NullReferenceException, "Null reference.");
    return *ptr_;
  }
  void Retain() const {
    if (block_ != nullptr) block_->counter.Increment();
  }
  void Drop() {
    if (block_ != nullptr && block_->counter.Decrement()) {
      block_->destroy(block_->object);
      delete block_;
    }
    ptr_ = nullptr;
    block_ = nullptr;
  }

  T* ptr_ = nullptr;
  ref_detail::Block<CounterT>* block_ = nullptr;
};

// A counted reference for objects shared between threads.
template <typename T>
using CountedPtr = Ref<T, AtomicCounter>;

template <typename T, typename CounterT = Counter, typename... Args>
Ref<T, CounterT> MakeRef(Args&&... args) {
  return Ref<T, CounterT>(new T(std::forward<Args>(args)...));
}

template <typename T, typename... Args>
CountedPtr<T> MakeCounted(Args&&... args) {
  return CountedPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace QN

#ifdef QN_REF_DIAGNOSTICS_PUSHED
#pragma GCC diagnostic pop
#undef QN_REF_DIAGNOSTICS_PUSHED
#endif

template <typename T, typename C>
struct std::hash<QN::Ref<T, C>> {
  size_t operator()(const QN::Ref<T, C>& r) const noexcept { return std::hash<const void*>()(r.Get()); }
};
