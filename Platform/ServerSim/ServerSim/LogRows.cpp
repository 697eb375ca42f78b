/*
 * Filters log rows by their time field and joins the ones kept into one text, in the order given.
 */
#include <ServerSim/LogRows.hpp>

#include <QN/Values.hpp>

namespace ServerSim {

QN::UniString JoinLogRowsBetween(const std::vector<QN::UniString>& rows, const QN::UniString& separator, int32_t from,
                                 int32_t to) {
  QN::UniString joined;
  for (const QN::UniString& row : rows) {
    // An empty separator makes the whole row the time field.
    const size_t end = separator.IsEmpty() ? QN::UniString::npos : row.FindFirst(separator);
    int64_t time = 0;
    if (!QN::strtovalue(row.GetSubstring(0, end), time) || time < from || time > to) continue;
    joined += row;
    joined += u'\n';
  }
  return joined;
}

}  // namespace ServerSim
