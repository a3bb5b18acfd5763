// Charts as inline SVG for the calculation reports: horizontal bars (the uncertainty budget)
// and a series against row order or time (a batch). Texts are escaped here; the SVG needs no
// script and no font of its own.
#pragma once

#include <string>
#include <vector>

namespace pelorix::cli::svg {

struct Bar {
  std::string label;  // shown left of the bar
  double value;       // length of the bar, 0..max of the chart
  std::string note;   // shown right of the bar ("41.2 %")
  std::string key;    // data-key attribute of the bar, for checks of the page
};
// One bar per entry, in the order given, lengths relative to the largest value.
std::string horizontalBars(const std::vector<Bar>& bars, const std::string& title);

// A series of points; x in row numbers or in seconds since 1970 (`timeAxis`).
struct Series {
  std::string title;  // "Base volume flow [m³/h]"
  std::vector<double> x, y;
  std::vector<unsigned char> mark;  // per point: 0 plain, 1 doubtful (marked); NaN y: a gap
  bool timeAxis = false;
  std::string xLabel;  // "row" or the time column's name
};
std::string lineChart(const Series& s);

// Tick positions of a readable scale over [lo, hi]: steps of 1, 2 or 5 times a power of ten.
std::vector<double> niceTicks(double lo, double hi, int target);

}  // namespace pelorix::cli::svg
