// Computes the response curves of arbitrary memory records: every output channel with and
// without its crossover, every input channel. Checks that every point is a finite number and
// that the CSV text has its header and one row per point, with no "inf" or "nan".
#include "ChannelParams.h"
#include "FrequencyGrid.h"
#include "MemoryImage.h"
#include "ResponseCsv.h"
#include "ResponseCurve.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace amp;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void checkCurve(const FrequencyGrid& grid, const ResponseCurve& curve, bool withText) {
    for (const double v : curve)
        check(std::isfinite(v));
    if (!withText) return;
    const std::string csv = responseCsv(grid, curve);
    check(csv.rfind("frequency_hz,gain_db\n", 0) == 0);
    check(std::count(csv.begin(), csv.end(), '\n') == FrequencyGrid::kPoints + 1);
    check(csv.find("inf") == std::string::npos && csv.find("nan") == std::string::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static const FrequencyGrid grid;
    MemoryImage m;
    std::copy_n(data + 1, std::min(size - 1, m.bytes.size()), m.bytes.begin());
    const bool withText = data[0] & 1;
    ResponseCurve curve{};
    for (int ch = 0; ch < 4; ++ch) {
        computeOutputCurve(grid, outputChannelParams(m, ch), (data[0] & 2) != 0, curve);
        checkCurve(grid, curve, withText);
        computeInputCurve(grid, inputChannelParams(m, ch), curve);
        checkCurve(grid, curve, withText);
    }
    return 0;
}
