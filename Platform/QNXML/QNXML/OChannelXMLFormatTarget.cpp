/*
 * Passes each block of serialised bytes, and each flush, straight to the channel without buffering
 * here.
 */
#include <QNXML/OChannelXMLFormatTarget.hpp>

namespace QNXML {

void OChannelXMLFormatTarget::writeChars(const XMLByte* const bytes, const XMLSize_t count,
                                         xercesc::XMLFormatter* const) {
  channel_.Write(bytes, count);
}

void OChannelXMLFormatTarget::flush() { channel_.Flush(); }

}  // namespace QNXML
