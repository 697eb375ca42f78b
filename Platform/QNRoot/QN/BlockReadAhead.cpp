/*
 * Passes blocks from a reading thread to one reader through a ring of kBlocks slots. ReadOn fills
 * slots in order and raises filledCount_; Next takes them in the same order and raises handedBack_
 * one call later, because the caller still uses the bytes until then. The source's end or failure
 * travels as an ordinary last block.
 */
#include <QN/BlockReadAhead.hpp>

#include <QN/IBinaryChannel.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/Synchronized.hpp>
#include <QN/Thread.hpp>

namespace QN {

BlockReadAhead::BlockReadAhead(IBinaryChannel& source, size_t blockSize)
    : source_(source),
      blockSize_(blockSize),
      blocks_(std::make_unique_for_overwrite<std::byte[]>(kBlocks * blockSize)),
      thread_(std::make_unique<Thread>(RunnableTask::FromFunction([this] { ReadOn(); }), UniString(u"ReadAhead"))) {
  thread_->Start();
}

BlockReadAhead::~BlockReadAhead() { Stop(); }

std::span<const std::byte> BlockReadAhead::Next() {
  if (ended_) return {};
  Filled block;
  {
    Synchronized hold(lock_);
    if (taken_ > handedBack_) {
      ++handedBack_;
      // Matches the thread's own wait condition: with 8 blocks it is woken once 4 are free.
      if (threadWaits_ && FreeBlocks() >= kBlocks / 2) changed_.Notify();
    }
    if (filledCount_ == taken_) {
      readerWaits_ = true;
      // Not interruptible, as a read of the source itself is not.
      while (filledCount_ == taken_) changed_.Wait(/*interruptible=*/false);
      readerWaits_ = false;
    }
    block = filled_[taken_ % kBlocks];
  }
  std::byte* bytes = BlockAt(taken_++);
  if (block.size != 0 && !block.failure) return {bytes, block.size};
  // The thread's last block: it has ended, or is about to.
  ended_ = true;
  // Joined before the failure is rethrown, so the source is no longer in use when the caller sees
  // it.
  thread_->Join(/*interruptible=*/false);
  if (block.failure) std::rethrow_exception(block.failure);
  return {};
}

void BlockReadAhead::Stop() {
  ended_ = true;
  {
    Synchronized hold(lock_);
    stop_ = true;
    changed_.Notify();
  }
  thread_->Join(/*interruptible=*/false);
}

void BlockReadAhead::ReadOn() {
  for (uint64_t number = 0;; ++number) {
    {
      Synchronized hold(lock_);
      if (!WaitForFreeBlocks()) return;
    }
    // Read without the lock, so Next can take blocks already filled meanwhile.
    Filled block;
    try {
      block.size = source_.Read(BlockAt(number), blockSize_);
    } catch (...) {
      block.failure = std::current_exception();
    }
    Synchronized hold(lock_);
    filled_[number % kBlocks] = block;
    // Raised after the slot is written; this count is what shows the block to the reader.
    ++filledCount_;
    if (readerWaits_) changed_.Notify();
    if (block.size == 0 || block.failure) return;
  }
}

bool BlockReadAhead::WaitForFreeBlocks() {
  if (FreeBlocks() == 0) {
    threadWaits_ = true;
    while (!stop_ && FreeBlocks() < kBlocks / 2) changed_.Wait(/*interruptible=*/false);
    threadWaits_ = false;
  }
  return !stop_;
}

}  // namespace QN
