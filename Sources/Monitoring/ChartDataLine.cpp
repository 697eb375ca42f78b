/*
 * Keeps the points and settings of one chart line between updates and moves them to and from the
 * monitoring cache. Each x is in seconds relative to lastUpdate_, so ShiftToNow changes the points
 * and that time together, and PointAt turns absolute times into such seconds. Write and Read must
 * agree in the order and width of their fields, as the record carries no names.
 */
#include "Monitoring/ChartDataLine.hpp"

#include <QN/Clock.hpp>

#include "Monitoring/CacheRecord.hpp"

namespace {

int32_t Now() { return static_cast<int32_t>(TIGetTime()); }

}  // namespace

ChartDataLine::ChartDataLine() : lastUpdate_(Now()) {}

ChartDataLine::ChartDataLine(EventLogObserver::ChartType type, QN::UniString name, QN::UniString unit,
                             uint8_t floatValues, Points points, uint8_t r, uint8_t g, uint8_t b, Chart::Range range,
                             float xMinimum, float xMaximum, float yMinimum, float yMaximum)
    : type_(type),
      name_(std::move(name)),
      unit_(std::move(unit)),
      floatValues_(floatValues),
      points_(std::move(points)),
      color_{r, g, b},
      range_(range),
      xMinimum_(xMinimum),
      xMaximum_(xMaximum),
      yMinimum_(yMinimum),
      yMaximum_(yMaximum),
      lastUpdate_(Now()) {}

void ChartDataLine::ShiftToNow() {
  const int32_t now = Now();
  // With a last update at 1000 and now 1060, the shift is -60: a point at -10 becomes -70 and
  // still means 990.
  const auto shift = static_cast<float>(lastUpdate_ - now);
  for (Chart::FloatPoint& point : points_) point.x += shift;
  lastUpdate_ = now;
}

void ChartDataLine::AppendPoint(Chart::FloatPoint point) {
  // The new x is taken as relative to now, so older points must be moved first.
  if (Now() > lastUpdate_) ShiftToNow();
  points_.Push(point);
}

uint32_t ChartDataLine::InsertPoint(Chart::FloatPoint point, uint32_t start) {
  // Stops before the first x that is not smaller, so a point with an equal x goes in front of it:
  // -20 into -30, -20, -10 gets index 1. The points from `start` on must be in ascending order.
  size_t index = start;
  while (index < points_.GetSize() && points_[index].x < point.x) ++index;
  // A start beyond the end appends.
  index = std::min(index, points_.GetSize());
  points_.Insert(index, point);
  return static_cast<uint32_t>(index);
}

void ChartDataLine::AppendAt(int64_t time, float y) { points_.Push(PointAt(time, y)); }

uint32_t ChartDataLine::InsertAt(int64_t time, float y, uint32_t start) { return InsertPoint(PointAt(time, y), start); }

Chart::FloatPoint ChartDataLine::PointAt(int64_t time, float y) const {
  // Subtracts as integers first; a float holds whole numbers exactly only up to 2^24, so large
  // absolute times would lose seconds.
  return {static_cast<float>(time - lastUpdate_), y};
}

void ChartDataLine::DropPointsBefore(float limit) {
  size_t count = 0;
  for (const Chart::FloatPoint& point : points_) {
    // Ends at the first point not before the limit, so an older point behind it stays.
    if (!(point.x < limit)) break;
    ++count;
  }
  while (count-- > 0) points_.Delete(0);
}

void ChartDataLine::SetRange(Chart::Range range, float xMinimum, float xMaximum, float yMinimum, float yMaximum) {
  range_ = range;
  xMinimum_ = xMinimum;
  xMaximum_ = xMaximum;
  yMinimum_ = yMinimum;
  yMaximum_ = yMaximum;
}

void ChartDataLine::Write(QN::OChannelX& channel) const {
  channel.Write(static_cast<uint16_t>(type_));
  CacheRecord::WriteString(channel, name_);
  CacheRecord::WriteString(channel, unit_);
  channel.Write(floatValues_);
  channel.Write(color_.r);
  channel.Write(color_.g);
  channel.Write(color_.b);
  channel.Write(static_cast<int32_t>(range_));
  channel.Write(xMinimum_);
  channel.Write(xMaximum_);
  channel.Write(yMinimum_);
  channel.Write(yMaximum_);
  channel.Write(lastUpdate_);
  // The count goes ahead of the points because Read relies on it to know where they end.
  channel.Write(static_cast<uint32_t>(points_.GetSize()));
  for (const Chart::FloatPoint& point : points_) {
    channel.Write(point.x);
    channel.Write(point.y);
  }
}

void ChartDataLine::Read(QN::IChannelX& channel) {
  type_ = static_cast<EventLogObserver::ChartType>(channel.ReadUShort());
  name_ = CacheRecord::ReadString(channel);
  unit_ = CacheRecord::ReadString(channel);
  floatValues_ = channel.Read<uint8_t>();
  color_.r = channel.Read<uint8_t>();
  color_.g = channel.Read<uint8_t>();
  color_.b = channel.Read<uint8_t>();
  range_ = static_cast<Chart::Range>(channel.ReadInt());
  xMinimum_ = channel.Read<float>();
  xMaximum_ = channel.Read<float>();
  yMinimum_ = channel.Read<float>();
  yMaximum_ = channel.Read<float>();
  lastUpdate_ = channel.ReadInt();
  const uint32_t count = channel.ReadUInt();
  // Read may be called on a line that already holds points; without this the new ones would be
  // added behind them.
  points_.Clear();
  for (uint32_t i = 0; i < count; ++i) {
    Chart::FloatPoint point;
    point.x = channel.Read<float>();
    point.y = channel.Read<float>();
    points_.Push(point);
  }
}
