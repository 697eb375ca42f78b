#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

#include <QN/UniString.hpp>

// A text that never changes, shared by the values that hold it and one pointer wide: a log row holds eight,
// and a monitoring cache a million rows. Copies share the text and count it; the last one to go deletes it.
// An empty SharedText (made by default, or from an empty text) holds nothing and reads as the empty text.
//
// Thread rules: one thread at a time (for each SharedText). Copies of one may be used and released on
// different threads: the count is atomic and the text never changes.
class SharedText {
 public:
  SharedText() noexcept = default;
  // Holds `text`; an empty text makes an empty SharedText.
  explicit SharedText(QN::UniString text);
  SharedText(const SharedText& other) noexcept : shared_(other.shared_) {
    if (shared_ != nullptr) shared_->count.fetch_add(1, std::memory_order_relaxed);
  }
  SharedText(SharedText&& other) noexcept : shared_(std::exchange(other.shared_, nullptr)) {}
  SharedText& operator=(SharedText other) noexcept {
    std::swap(shared_, other.shared_);
    return *this;
  }
  ~SharedText() {
    if (shared_ != nullptr) Release();
  }

  // The text, the very same one for every copy; the empty text when empty.
  const QN::UniString& Get() const { return shared_ != nullptr ? shared_->text : Empty(); }
  bool IsEmpty() const { return shared_ == nullptr; }

 private:
  struct Shared {
    std::atomic<uint32_t> count{1};
    const QN::UniString text;
  };

  // Counts this holder off, deleting the text when it was the last. REQUIRES: shared_ is not null.
  void Release() noexcept;
  static const QN::UniString& Empty();

  Shared* shared_ = nullptr;
};
