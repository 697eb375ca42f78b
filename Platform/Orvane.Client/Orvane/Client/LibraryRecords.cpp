/*
 * Turns an item id into a relative path and reports an empty result as an illegal name.
 */
#include <Orvane/Client/LibraryRecords.hpp>

#include <IO/Errors.hpp>

namespace Orvane::Client {

int32_t OrvaneLibraryItemId::GetIdRelLocation(IO::RelativeLocation& relative) const {
  relative = IO::RelativeLocation();
  int32_t status = relative.Set(text_);
  if (status == IO::Error::NoError && relative.IsEmpty()) status = IO::Error::IllegalName;
  return status;
}

}  // namespace Orvane::Client
