/*
 * Passes single bytes through a pipe; Receive turns false on a read error or once every write end
 * is closed.
 */
#include <OVCTest/Pipe.hpp>

#include <unistd.h>

#include <gtest/gtest.h>

namespace OVCTest {

Pipe::Pipe() { EXPECT_EQ(::pipe(fds_), 0); }

Pipe::~Pipe() {
  ::close(fds_[0]);
  ::close(fds_[1]);
}

void Pipe::Send() const { EXPECT_EQ(::write(fds_[1], "x", 1), 1); }

bool Pipe::Receive() const {
  char byte = 0;
  return ::read(fds_[0], &byte, 1) == 1;
}

}  // namespace OVCTest
