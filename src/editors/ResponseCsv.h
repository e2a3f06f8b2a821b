#pragma once
// A response curve as text: the header "frequency_hz,gain_db" and one line per grid point,
// the frequency with three decimals and the gain with four, whatever the user's locale.

#include "FrequencyGrid.h"
#include "ResponseCurve.h"

#include <string>

namespace amp {

std::string responseCsv(const FrequencyGrid& grid, const ResponseCurve& curve);

} // namespace amp
