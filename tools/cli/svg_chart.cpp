/*
 * Builds SVG charts as strings, element by element, and keeps no state between calls. lineChart
 * first takes the range of the finite points, widens it so that both spans are positive, then maps
 * values through the lambdas X and Y; grid, ticks, line and marks depend on that order. niceTicks
 * picks scale positions, and tickText or timeText writes them. horizontalBars needs just the
 * largest value, against which it scales its rows. Texts from the caller pass through escapeHtml,
 * coordinates through num.
 */
#include "svg_chart.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include "html_text.hpp"

namespace pelorix::cli::svg {
namespace {

std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// Writes a tick with as many decimals as the step needs: a step of 0.2 has -log10 = 0.699, so one
// decimal; 0.05 gives two. The 1e-9 keeps a step of 0.1 at one decimal should its logarithm come
// out slightly above 1.
std::string tickText(double v, double step) {
  char buf[48];
  const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  // Very large and very small values get three significant digits. Zero stays in the fixed form,
  // where it is replaced by 0.0, since a negative zero from niceTicks would print as "-0".
  if (std::fabs(v) >= 1e9 || (v != 0 && std::fabs(v) < 1e-3))
    std::snprintf(buf, sizeof buf, "%.3g", v);
  else
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(v) < step * 1e-6 ? 0.0 : v);
  return buf;
}

// "2026-03-01" or "03-01 14:00" for a tick of a time axis, by the span shown.
std::string timeText(double seconds, double span) {
  // Read as UTC, in agreement with lineChart, which counts its steps from 1970 in UTC; local time
  // would shift the label of a midnight tick by the zone's offset.
  const std::time_t t = static_cast<std::time_t>(std::floor(seconds));
  std::tm tm{};
#if defined(_WIN32)
  gmtime_s(&tm, &t);
#else
  gmtime_r(&t, &tm);
#endif
  char buf[32];
  std::strftime(buf, sizeof buf, span > 4 * 86400.0 ? "%Y-%m-%d" : "%m-%d %H:%M", &tm);
  return buf;
}

}  // namespace

std::vector<double> niceTicks(double lo, double hi, int target) {
  std::vector<double> ticks;
  if (!(hi > lo) || !std::isfinite(lo) || !std::isfinite(hi) || target < 1) return ticks;
  const double raw = (hi - lo) / target;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  // The step of 1, 2, 5 or 10 times the power whose count of steps is nearest the target.
  double m = 1;
  // For 0 to 1 and a target of 4, raw is 0.25 and power 0.1: the multiples 1, 2, 5 and 10 give 10,
  // 5, 2 and 1 steps, so 2 wins and the step is 0.2.
  for (double c : {2.0, 5.0, 10.0})
    if (std::fabs((hi - lo) / (c * power) - target) < std::fabs((hi - lo) / (m * power) - target)) m = c;
  const double step = m * power;
  // k·m/10ⁿ rather than k·step, so that 0.6 is 0.6 and not 0.6000000000000001.
  const double inverse = power < 1 ? std::round(1 / power) : 0.0;
  const auto at = [&](double k) { return inverse > 0 ? k * m / inverse : k * m * power; };
  // The tolerance of 1e-9 steps keeps a tick that lies on lo or hi when the division rounds to the
  // wrong side. Each position comes from k afresh, so rounding does not add up.
  for (double k = std::ceil(lo / step - 1e-9); at(k) <= hi + step * 1e-9; ++k) ticks.push_back(at(k));
  return ticks;
}

std::string horizontalBars(const std::vector<Bar>& bars, const std::string& title) {
  constexpr double kLabelWidth = 150, kBarWidth = 380, kNoteWidth = 70, kRow = 16, kTop = 22;
  const double width = kLabelWidth + kBarWidth + kNoteWidth;
  const double height = kTop + kRow * static_cast<double>(bars.size()) + 6;
  // Stays 0 when no value is finite and positive; the widths below are then 0 instead of a
  // division by zero.
  double most = 0;
  for (const Bar& b : bars)
    if (std::isfinite(b.value)) most = std::max(most, b.value);
  std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart bars\" viewBox=\"0 0 " + num(width) + " " +
                  num(height) + "\" role=\"img\" aria-label=\"" + escapeHtml(title) + "\">\n";
  s += "<text x=\"0\" y=\"13\" class=\"chart-title\">" + escapeHtml(title) + "</text>\n";
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const Bar& b = bars[i];
    const double y = kTop + kRow * static_cast<double>(i);
    // A value of 20 beside a largest of 40 is 190 wide. Negative and non-finite values get no
    // length but keep their row, label and note.
    const double w = most > 0 && std::isfinite(b.value) && b.value > 0 ? kBarWidth * b.value / most : 0.0;
    s += "<text x=\"" + num(kLabelWidth - 6) + "\" y=\"" + num(y + 11) + "\" text-anchor=\"end\">" +
         escapeHtml(b.label) + "</text>";
    s += "<rect class=\"bar\" data-key=\"" + escapeHtml(b.key) + "\" x=\"" + num(kLabelWidth) + "\" y=\"" +
         num(y + 2) + "\" width=\"" + num(w) + "\" height=\"" + num(kRow - 4) + "\"/>";
    s += "<text x=\"" + num(kLabelWidth + w + 4) + "\" y=\"" + num(y + 11) + "\">" + escapeHtml(b.note) +
         "</text>\n";
  }
  s += "<line x1=\"" + num(kLabelWidth) + "\" y1=\"" + num(kTop) + "\" x2=\"" + num(kLabelWidth) + "\" y2=\"" +
       num(height - 4) + "\" class=\"axis\"/>\n</svg>\n";
  return s;
}

std::string lineChart(const Series& series) {
  constexpr double kWidth = 640, kHeight = 190, kLeft = 62, kRight = 12, kTop = 22, kBottom = 34;
  constexpr std::size_t kMaxMarks = 400;  // marks drawn; more are counted in the title
  const double plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
  const std::size_t n = std::min(series.x.size(), series.y.size());
  double xlo = std::numeric_limits<double>::infinity(), xhi = -xlo, ylo = xlo, yhi = -xlo;
  for (std::size_t i = 0; i < n; ++i) {
    // The x of a point without a finite y still counts, so a gap at either end of the series keeps
    // its room on the axis.
    if (!std::isfinite(series.x[i])) continue;
    xlo = std::min(xlo, series.x[i]);
    xhi = std::max(xhi, series.x[i]);
    if (!std::isfinite(series.y[i])) continue;
    ylo = std::min(ylo, series.y[i]);
    yhi = std::max(yhi, series.y[i]);
  }
  std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart series\" viewBox=\"0 0 " + num(kWidth) +
                  " " + num(kHeight) + "\" role=\"img\" aria-label=\"" + escapeHtml(series.title) + "\">\n";
  s += "<text x=\"0\" y=\"13\" class=\"chart-title\">" + escapeHtml(series.title) + "</text>\n";
  // Without a finite y, ylo is still plus infinity and yhi minus infinity; the chart ends here,
  // before either reaches the scaling.
  if (!(yhi >= ylo)) {
    s += "<text x=\"" + num(kLeft) + "\" y=\"" + num(kTop + plotH / 2) + "\">no value to draw</text>\n</svg>\n";
    return s;
  }
  // A single x, say row 1, becomes the range 0 to 2, which puts the point in the middle and keeps
  // X from dividing by zero.
  if (!(xhi > xlo)) xhi = xlo + 1, xlo -= 1;
  if (!(yhi > ylo)) {
    // A constant series gets 0.1 % of its size on each side, or 1 when it is zero, so that Y has a
    // span to divide by.
    const double pad = ylo != 0 ? std::fabs(ylo) * 1e-3 : 1.0;
    ylo -= pad, yhi += pad;
  } else {
    const double pad = (yhi - ylo) * 0.05;
    ylo -= pad, yhi += pad;
  }
  const auto X = [&](double x) { return kLeft + plotW * (x - xlo) / (xhi - xlo); };
  // SVG counts y downwards, so the largest value must land at kTop.
  const auto Y = [&](double y) { return kTop + plotH * (1 - (y - ylo) / (yhi - ylo)); };

  // Axes and grid.
  s += "<rect class=\"plot\" x=\"" + num(kLeft) + "\" y=\"" + num(kTop) + "\" width=\"" + num(plotW) + "\" height=\"" +
       num(plotH) + "\"/>\n";
  const std::vector<double> yt = niceTicks(ylo, yhi, 4);
  for (double v : yt) {
    s += "<line class=\"grid\" x1=\"" + num(kLeft) + "\" x2=\"" + num(kLeft + plotW) + "\" y1=\"" + num(Y(v)) +
         "\" y2=\"" + num(Y(v)) + "\"/><text x=\"" + num(kLeft - 4) + "\" y=\"" + num(Y(v) + 3) +
         "\" text-anchor=\"end\">" + tickText(v, yt.size() > 1 ? yt[1] - yt[0] : 1) + "</text>\n";
  }
  std::vector<double> xt;
  if (series.timeAxis) {
    // Whole days or hours, whichever gives a handful of ticks.
    const double span = xhi - xlo;
    double step = 3600;
    for (double c : {3600.0, 3 * 3600.0, 6 * 3600.0, 12 * 3600.0, 86400.0, 2 * 86400.0, 7 * 86400.0, 14 * 86400.0,
                     30 * 86400.0})
      if (span / c <= 6) {
        step = c;
        break;
      }
    // Beyond 180 days none of the listed steps fits and step is still one hour: 365 days then give
    // ceil(60.8) = 61 days.
    if (span / step > 6) step = std::ceil(span / 6 / 86400.0) * 86400.0;
    // Whole multiples of the step since 1970, so that ticks fall on full hours or UTC midnights
    // wherever the series starts.
    for (double v = std::ceil(xlo / step) * step; v <= xhi; v += step) xt.push_back(v);
  } else {
    // Rows have whole numbers, so the fractional ticks of a short axis are dropped.
    for (double v : niceTicks(xlo, xhi, 6))
      if (v == std::floor(v)) xt.push_back(v);
  }
  for (double v : xt)
    s += "<line class=\"tick\" x1=\"" + num(X(v)) + "\" x2=\"" + num(X(v)) + "\" y1=\"" + num(kTop + plotH) +
         "\" y2=\"" + num(kTop + plotH + 4) + "\"/><text x=\"" + num(X(v)) + "\" y=\"" + num(kTop + plotH + 14) +
         "\" text-anchor=\"" + (X(v) > kWidth - 40 ? "end" : "middle") + "\">" + (series.timeAxis ? timeText(v, xhi - xlo) : tickText(v, 1)) + "</text>\n";
  s += "<text x=\"" + num(kLeft + plotW / 2) + "\" y=\"" + num(kHeight - 4) + "\" text-anchor=\"middle\">" +
       escapeHtml(series.xLabel) + "</text>\n";

  // The line: at most one vertical stroke (min to max) per pixel column, so that a long batch
  // stays a small page; a value not a number breaks the line.
  const int columns = static_cast<int>(plotW);
  std::string path;
  bool open = false;
  // The plot is 566 columns wide, so up to 1132 points are drawn one by one.
  if (n <= static_cast<std::size_t>(2 * columns)) {
    for (std::size_t i = 0; i < n; ++i) {
      if (!std::isfinite(series.y[i]) || !std::isfinite(series.x[i])) {
        open = false;
        continue;
      }
      path += (open ? "L" : "M") + num(X(series.x[i])) + " " + num(Y(series.y[i]));
      open = true;
    }
  } else {
    int column = -1;
    double lo = 0, hi = 0;
    // Writes the current column as one stroke from its least to its greatest value, joined to the
    // stroke before it unless a gap lies between.
    const auto flush = [&] {
      if (column < 0) return;
      const double px = kLeft + column + 0.5;
      path += (open ? "L" : "M") + num(px) + " " + num(Y(lo)) + "L" + num(px) + " " + num(Y(hi));
      open = true;
    };
    for (std::size_t i = 0; i < n; ++i) {
      if (!std::isfinite(series.y[i]) || !std::isfinite(series.x[i])) {
        // The column before the gap must be written before column and open are reset, or its
        // values would be lost.
        flush();
        column = -1;
        open = false;
        continue;
      }
      // The largest x maps to offset 566, one past the last column, and is put in column 565.
      const int c = std::min(columns - 1, static_cast<int>((X(series.x[i]) - kLeft)));
      if (c != column) {
        flush();
        column = c;
        lo = hi = series.y[i];
      } else {
        lo = std::min(lo, series.y[i]);
        hi = std::max(hi, series.y[i]);
      }
    }
    // The last column has no successor whose arrival would write it.
    flush();
  }
  if (!path.empty()) s += "<path class=\"line\" d=\"" + path + "\"/>\n";

  // Doubtful points, marked.
  std::size_t marks = 0;
  // The list of marks may be shorter than the points; those beyond it count as plain.
  for (std::size_t i = 0; i < n && i < series.mark.size(); ++i) {
    if (!series.mark[i] || !std::isfinite(series.y[i]) || !std::isfinite(series.x[i])) continue;
    if (++marks > kMaxMarks) continue;
    s += "<circle class=\"doubtful\" cx=\"" + num(X(series.x[i])) + "\" cy=\"" + num(Y(series.y[i])) + "\" r=\"2.5\"/>";
  }
  if (marks) s += "\n";
  s += "</svg>\n";
  return s;
}

}  // namespace pelorix::cli::svg
