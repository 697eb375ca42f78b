/*
 * Builds the exception text from the response code and keeps the number for handlers that choose
 * by it.
 */
#include <Communication/ResponseContentException.hpp>

namespace Communication {

ResponseContentException::ResponseContentException(int32_t responseCode, const char* file, int line)
    : QN::IOException(QN::UniString::Printf("The server refused the request with response code %d.", responseCode),
                      file, line),
      responseCode_(responseCode) {}

}  // namespace Communication
