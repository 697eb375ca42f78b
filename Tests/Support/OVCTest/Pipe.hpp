#pragma once

namespace OVCTest {

// A one-byte message channel between a test and the child processes it forks (made before the fork, so
// both sides hold it): Send writes one byte, Receive waits for one.
//
// Thread rules: any thread.
class Pipe {
 public:
  Pipe();
  ~Pipe();
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  void Send() const;
  // False when no byte can come any more.
  bool Receive() const;

 private:
  int fds_[2] = {-1, -1};
};

}  // namespace OVCTest
