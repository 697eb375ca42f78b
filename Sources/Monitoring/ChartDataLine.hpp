#pragma once

#include <cstdint>

#include <QN/Array.hpp>
#include <QN/IChannelX.hpp>
#include <QN/OChannelX.hpp>
#include <QN/UniString.hpp>

#include "Monitoring/Chart.hpp"
#include "Monitoring/EventLogObserver.hpp"

// One performance series of a server: its chart type, legend name, unit, whether its values are fractional,
// the points, the colour, and the range with the four limits handed to the chart with it. A point's x is a
// time in seconds relative to the line's last update (negative: before it), so a point keeps its absolute
// time (last update + x) while the line ages; the updaters add points in ascending x, which
// DropPointsBefore relies on.
//
// A default line has type 0, empty texts, fractional values, no points, colour (0, 0, 0), range 1
// (Chart::WidenBoth), the four limits 0 and last update now (TIGetTime).
//
// Stored record, little-endian, floats IEEE 754 single: type (u16, the low 16 bits; read back with the upper
// bits 0), name, unit (cache strings, CacheRecord.hpp), float-values flag (u8), r, g, b (u8 each), range
// (i32), x minimum, x maximum, y minimum, y maximum (f32 each), last update (i32), point count (u32), the
// points (x, y as f32 each).
//
// Thread rules: one thread at a time (a value type).
class ChartDataLine {
 public:
  using Points = QN::PagedArray<Chart::FloatPoint, 8>;

  ChartDataLine();
  // Last update now.
  ChartDataLine(EventLogObserver::ChartType type, QN::UniString name, QN::UniString unit, uint8_t floatValues,
                Points points, uint8_t r, uint8_t g, uint8_t b, Chart::Range range, float xMinimum, float xMaximum,
                float yMinimum, float yMaximum);

  EventLogObserver::ChartType GetType() const { return type_; }
  QN::UniString GetName() const { return name_; }
  QN::UniString GetUnit() const { return unit_; }
  uint8_t GetFloatValues() const { return floatValues_; }
  Points GetPoints() const { return points_; }
  size_t GetPointCount() const { return points_.GetSize(); }
  Chart::Color GetColor() const { return color_; }
  Chart::Range GetRange() const { return range_; }
  float GetXMinimum() const { return xMinimum_; }
  float GetXMaximum() const { return xMaximum_; }
  float GetYMinimum() const { return yMinimum_; }
  float GetYMaximum() const { return yMaximum_; }
  int32_t GetLastUpdate() const { return lastUpdate_; }

  // Makes the points relative to the current time: adds (last update - now) to every x, and last update
  // becomes now. The same reading of the clock serves both, so every point keeps its absolute time.
  void ShiftToNow();
  // Shifts to now when the clock has passed the last update, then appends the point without looking at x.
  void AppendPoint(Chart::FloatPoint point);
  // From `start`, skips the points whose x is below the new x and inserts before the first one whose x is
  // equal or greater (at the end when none is); a start at or beyond the count inserts at the end. Returns
  // the index at which the point went.
  uint32_t InsertPoint(Chart::FloatPoint point, uint32_t start);
  // AppendPoint and InsertPoint for a point at absolute time `time` (seconds): x is `time` minus the last
  // update and the line is not shifted, so the point keeps its time however far the clock moved since the
  // last shift (the updaters shift once, then fetch, then add).
  void AppendAt(int64_t time, float y);
  uint32_t InsertAt(int64_t time, float y, uint32_t start);
  // Removes points from the front while the first one's x is below `limit`.
  void DropPointsBefore(float limit);
  void SetRange(Chart::Range range, float xMinimum, float xMaximum, float yMinimum, float yMaximum);

  void Write(QN::OChannelX& channel) const;
  // Input that ends inside the record throws QN::DataIntegrityException; a forged point count reserves
  // nothing up front. The fields read before a failure stay.
  void Read(QN::IChannelX& channel);

 private:
  Chart::FloatPoint PointAt(int64_t time, float y) const;

  EventLogObserver::ChartType type_ = {};
  QN::UniString name_;
  QN::UniString unit_;
  uint8_t floatValues_ = 1;
  Points points_;
  Chart::Color color_;
  Chart::Range range_ = Chart::WidenBoth;
  float xMinimum_ = 0;
  float xMaximum_ = 0;
  float yMinimum_ = 0;
  float yMaximum_ = 0;
  int32_t lastUpdate_;
};
