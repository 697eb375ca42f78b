#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>

#include <QN/Condition.hpp>
#include <QN/Lock.hpp>
#include <QN/ThreadAnnotations.hpp>

namespace QN {

class IBinaryChannel;
class Thread;

// Reads a source ahead of its reader, on a thread of its own, in blocks of a fixed size: while the reader takes
// the bytes of one block, the thread fills the next ones (kBlocks blocks in all, whatever the source's size).
// The reader gets the blocks in the source's order, its end as an empty block, and its failure (what its Read
// threw) at the place where it happened, after the blocks read before it.
//
// The thread ends at the source's end or first failure, and is told to end when the reader stops (Stop or the
// destructor), which wait until it has: also while it is inside a Read of the source, which then finishes
// first. Nothing is left running on any way out.
//
// REQUIRES: the source outlives this object; nothing else reads the source until the thread has ended (Stop,
// or the end or failure taken by Next). blockSize > 0.
// Thread rules: one thread at a time. The object's own thread calls only the source's Read, one call at a time.
class BlockReadAhead {
 public:
  static constexpr size_t kBlocks = 8;

  // Starts the thread. Throws QN::ThreadStartException, having read nothing, when the system cannot make it.
  BlockReadAhead(IBinaryChannel& source, size_t blockSize);
  ~BlockReadAhead();
  BlockReadAhead(const BlockReadAhead&) = delete;
  BlockReadAhead& operator=(const BlockReadAhead&) = delete;

  // The next block of the source, valid until the next call; empty at its end. Hands the block returned before
  // back to the thread, and waits while the thread is still reading the next one. Throws what the source's
  // Read threw at this place. Once the end or a failure was taken here, the thread has ended and every later
  // call returns an empty block.
  std::span<const std::byte> Next() QN_EXCLUDES(lock_);
  // Tells the thread to end and waits until it has. Later calls of Next return an empty block.
  void Stop() QN_EXCLUDES(lock_);

 private:
  // What a read of the source gave into a block.
  struct Filled {
    size_t size = 0;
    std::exception_ptr failure;
  };

  // The thread's loop: fills the free blocks in turn until the source ends or fails, or it is told to stop.
  void ReadOn() QN_EXCLUDES(lock_);
  // Waits, when every block is filled and not handed back yet, until half of them are: the thread is then
  // woken once for several blocks rather than for each. False when the thread is to stop.
  bool WaitForFreeBlocks() QN_REQUIRES(lock_);
  size_t FreeBlocks() const QN_REQUIRES(lock_) { return static_cast<size_t>(handedBack_ + kBlocks - filledCount_); }
  std::byte* BlockAt(uint64_t number) { return blocks_.get() + (number % kBlocks) * blockSize_; }

  IBinaryChannel& source_;
  const size_t blockSize_;
  // The blocks, one after the other; block n of the source goes into slot n % kBlocks. The bytes of a slot are
  // written by the thread alone until the count of filled blocks shows it, then read by the reader alone until
  // it hands the block back (the lock orders the two).
  std::unique_ptr<std::byte[]> blocks_;
  Lock lock_;
  // Told when a block is filled for a waiting reader, blocks are handed back for a waiting thread, or the
  // thread is to stop. The two never wait at once (the reader waits only while no block is filled, the thread
  // only while all are), so one notification wakes the one that waits.
  Condition changed_{lock_};
  std::array<Filled, kBlocks> filled_ QN_GUARDED_BY(lock_);
  // How many blocks the thread has filled, and how many the reader has handed back.
  uint64_t filledCount_ QN_GUARDED_BY(lock_) = 0;
  uint64_t handedBack_ QN_GUARDED_BY(lock_) = 0;
  bool stop_ QN_GUARDED_BY(lock_) = false;
  // Whether the reader waits for a block, or the thread for free blocks: only a waiting side is notified.
  bool readerWaits_ QN_GUARDED_BY(lock_) = false;
  bool threadWaits_ QN_GUARDED_BY(lock_) = false;
  // The reader's own: how many blocks it has taken (it holds the last one), and whether it took the end or a
  // failure.
  uint64_t taken_ = 0;
  bool ended_ = false;
  std::unique_ptr<Thread> thread_;
};

}  // namespace QN
