#pragma once

#include <QN/Array.hpp>
#include <QN/ReentrantLock.hpp>
#include <QN/ThreadAnnotations.hpp>
#include <RodEruziri/NativeImage.hpp>
#include <VX/Geometry.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/UserItem.hpp>
#include <VX/UserItemObserver.hpp>

#include "Monitoring/Chart.hpp"

// A pie chart on a user item: a set of values as coloured slices of a 75-pixel pie over a background picture
// (DATA 1202) stretched over the item. The slices follow one another clockwise from the top, the last value
// first: value i covers value i / total of the circle. Fewer than 2 values, or values whose total is 0 or not a
// finite number, draw no slice. Data set from a worker thread reach the screen at the panel's next idle pass
// (the owner enables the panel's idle events). It has no tooltip of its own: the item's own shows.
//
// Thread rules: user-interface thread only. SetData and GetValues: any thread.
class PieChart : public VX::UserItem, public VX::UserItemObserver, public VX::PanelObserver {
 public:
  // Builds the pie chart on user item `itemId` of `panel`, which must outlive it.
  PieChart(const VX::Panel& panel, short itemId);
  ~PieChart() override;
  PieChart(const PieChart&) = delete;
  PieChart& operator=(const PieChart&) = delete;

  // Replaces the values and their colours (one colour per value, in the same order) and asks for a redraw.
  void SetData(QN::Array<float> values, QN::Array<Chart::Color> colors);
  // The values last set.
  QN::Array<float> GetValues() const;
  // Redraws the item when new data came since the last redraw.
  void UpdateChartUI();

  void UserItemMouseMoved(const VX::UserItemMouseMoveEvent& event) override;
  void UserItemUpdate(const VX::UserItemUpdateEvent& event) override;
  void PanelIdle(const VX::PanelIdleEvent& event) override;

 private:
  mutable QN::ReentrantLock lock_;
  QN::Array<float> values_ QN_GUARDED_BY(lock_);
  QN::Array<Chart::Color> colors_ QN_GUARDED_BY(lock_);
  VX::Point mouse_ QN_GUARDED_BY(lock_);
  const RodEruziri::NativeImage background_;
  bool redrawRequested_ QN_GUARDED_BY(lock_) = false;
  bool firstPaint_ QN_GUARDED_BY(lock_) = true;
};
