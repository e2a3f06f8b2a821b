#pragma once
// One place for every pause, time-out and timer interval: tests of long sequences run them
// scaled down through the environment variable AMP_TIME_SCALE; the programs never set it.

namespace amp {

// AMP_TIME_SCALE (default 1.0; a missing, unparsable or non-positive value counts as 1.0),
// read once.
double timeScale();

// max(1, round(ms * timeScale())) for ms > 0; 0 (and anything below) stays 0.
int scaledMs(int ms);

} // namespace amp
