#pragma once

#include <QString>

#include <vector>

namespace wavelorn {

// The label interval in seconds: the first step of a fixed ladder that keeps about one label per
// 64 pixels (between 2 and 16 labels).
double niceInterval(double span, double width);

// A tick's label: "1:05", "1:02:05", or with one decimal below a 1-s interval ("0:05.5").
QString formatTick(double seconds, double interval);

struct RulerTick {
    double time = 0;
    double x = 0;
};

struct RulerTicks {
    double interval = 0;
    std::vector<RulerTick> minor; // every interval / 5
    std::vector<RulerTick> major; // every interval, labelled
};

RulerTicks rulerTicks(double start, double span, double width);

// The label's left edge: centred on the tick, kept inside 0..width − labelWidth.
double rulerLabelLeft(double tickX, double labelWidth, double width);

} // namespace wavelorn
