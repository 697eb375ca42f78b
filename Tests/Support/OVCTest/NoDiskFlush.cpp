/*
 * Installs itself as the current IO::SystemCalls and puts the previous one back on destruction.
 */
#include <OVCTest/NoDiskFlush.hpp>

namespace OVCTest {

NoDiskFlush::NoDiskFlush() : previous_(IO::SystemCalls::Install(this)) {}

NoDiskFlush::~NoDiskFlush() { IO::SystemCalls::Install(previous_); }

int NoDiskFlush::Fsync(int) { return 0; }

}  // namespace OVCTest
