#include "Monitoring/SharedText.hpp"

SharedText::SharedText(QN::UniString text) {
  if (!text.IsEmpty()) shared_ = new Shared{.text = std::move(text)};
}

void SharedText::Release() noexcept {
  // The last holder deletes: the other holders' uses of the text happen before, through their decrements.
  if (shared_->count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete shared_;
  shared_ = nullptr;
}

const QN::UniString& SharedText::Empty() {
  static const QN::UniString kEmpty;
  return kEmpty;
}
