// Speed of the response graph: one output curve, one input curve and a full redraw of the
// output editor's graph, against a straightforward evaluation of every section with complex
// numbers at every point.

#include "ResponseCurve.h"
#include "ResponseGraph.h"

#include <QGuiApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <complex>
#include <string_view>
#include <vector>

using namespace amp;

namespace {

// This machine is shared: the least of several repetitions is the figure that shows the
// code rather than its neighbours; mean and median are reported beside it.
double least(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}
#define AMP_BENCHMARK(fn)                                                                          \
    BENCHMARK(fn)->Repetitions(8)->ComputeStatistics("min", least)->ReportAggregatesOnly(true)

// Eight active bands and both crossovers at 48 dB: the most sections a channel can add.
OutputChannelParams busyOutput(int shift) {
    OutputChannelParams p;
    const std::uint8_t types[] = {1, 2, 3, 1, 7, 6, 1, 8};
    const std::uint16_t freqs[] = {60, 120, 9000, 1000, 3000, 700, 250, 5000};
    for (std::size_t n = 0; n < 8; ++n)
        p.bands[n] = {types[n], static_cast<std::uint16_t>(freqs[n] + shift),
                      static_cast<std::int16_t>(40 - 10 * static_cast<int>(n)), 140};
    p.highPass = {0, 4, 40, 1};
    p.lowPass = {1, 4, 16000, 1};
    return p;
}

InputChannelParams busyInput() {
    InputChannelParams p;
    p.bands = busyOutput(0).bands;
    return p;
}

// The straightforward way: H(e^jw) of every section at every point, then 20 log10 |H|.
void complexCurve(const FrequencyGrid& grid, const OutputChannelParams& ch, ResponseCurve& out) {
    std::vector<BiquadSection> sections;
    for (const auto& b : ch.bands)
        sections.push_back(designBand(b));
    for (const auto* f : {&ch.highPass, &ch.lowPass}) {
        const CrossoverSections xo = designCrossover(*f, f == &ch.highPass);
        for (int n = 0; n < xo.count; ++n)
            sections.push_back(xo.section[std::size_t(n)]);
    }
    for (std::size_t i = 0; i < FrequencyGrid::kPoints; ++i) {
        const std::complex<double> z1 = std::polar(1.0, -grid.omega[i]);
        double db = 0;
        for (const auto& s : sections) {
            const auto h =
                (s.b0 + s.b1 * z1 + s.b2 * z1 * z1) / (s.a0 + s.a1 * z1 + s.a2 * z1 * z1);
            db += 20.0 * std::log10(std::abs(h));
        }
        out[i] = db;
    }
}

// The magnitude formula applied literally: two logarithms per section and point.
void literalCurve(const FrequencyGrid& grid, const OutputChannelParams& ch, ResponseCurve& out) {
    out.fill(0.0);
    auto addSection = [&](const BiquadSection& s) {
        for (std::size_t i = 0; i < FrequencyGrid::kPoints; ++i)
            out[i] += s.magnitudeDb(grid.phi[i]);
    };
    for (const auto& b : ch.bands)
        addSection(designBand(b));
    for (const auto* f : {&ch.highPass, &ch.lowPass}) {
        const CrossoverSections xo = designCrossover(*f, f == &ch.highPass);
        for (int n = 0; n < xo.count; ++n)
            addSection(xo.section[std::size_t(n)]);
    }
}

void BM_OutputCurve(benchmark::State& state) {
    const FrequencyGrid grid;
    const OutputChannelParams ch = busyOutput(0);
    ResponseCurve c{};
    for (auto _ : state) {
        computeOutputCurve(grid, ch, true, c);
        benchmark::DoNotOptimize(c.data());
    }
}
AMP_BENCHMARK(BM_OutputCurve);

void BM_OutputCurveComplex(benchmark::State& state) {
    const FrequencyGrid grid;
    const OutputChannelParams ch = busyOutput(0);
    ResponseCurve c{};
    for (auto _ : state) {
        complexCurve(grid, ch, c);
        benchmark::DoNotOptimize(c.data());
    }
}
AMP_BENCHMARK(BM_OutputCurveComplex);

void BM_OutputCurveLiteralFormula(benchmark::State& state) {
    const FrequencyGrid grid;
    const OutputChannelParams ch = busyOutput(0);
    ResponseCurve c{};
    for (auto _ : state) {
        literalCurve(grid, ch, c);
        benchmark::DoNotOptimize(c.data());
    }
}
AMP_BENCHMARK(BM_OutputCurveLiteralFormula);

void BM_InputCurve(benchmark::State& state) {
    const FrequencyGrid grid;
    const InputChannelParams ch = busyInput();
    ResponseCurve c{};
    for (auto _ : state) {
        computeInputCurve(grid, ch, c);
        benchmark::DoNotOptimize(c.data());
    }
}
AMP_BENCHMARK(BM_InputCurve);

// The output editor's redraw with "Show All Channels": grid, labels and four busy curves.
void BM_OutputRedrawAllChannels(benchmark::State& state) {
    ResponseGraph graph;
    const std::array<OutputChannelParams, kChannels> chans = {busyOutput(0), busyOutput(7),
                                                              busyOutput(13), busyOutput(29)};
    for (auto _ : state) {
        graph.drawOutput(chans, 1, true, true);
        benchmark::DoNotOptimize(graph.image().constBits());
    }
}
AMP_BENCHMARK(BM_OutputRedrawAllChannels)->Unit(benchmark::kMicrosecond);

void BM_InputRedraw(benchmark::State& state) {
    ResponseGraph graph;
    const InputChannelParams ch = busyInput();
    for (auto _ : state) {
        graph.drawInput(ch, 0);
        benchmark::DoNotOptimize(graph.image().constBits());
    }
}
AMP_BENCHMARK(BM_InputRedraw)->Unit(benchmark::kMicrosecond);

#if defined(__x86_64__)
// Something during start-up (seen with Qt and the benchmark library on this kind of machine)
// can leave the upper halves of the AVX registers marked in use. Until they are cleared,
// every call from plain SSE code into the AVX versions of the maths library pays a state
// transition, which makes the library-bound references several times slower. Clearing the
// state once makes the comparison one of algorithms; --keep-vector-state skips it.
__attribute__((target("avx"))) void clearUpperVectorState() {
    __builtin_ia32_vzeroupper();
}
#endif

bool takeFlag(int& argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == flag) {
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // The graph's labels need a font database; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    const bool keepState = takeFlag(argc, argv, "--keep-vector-state");
    benchmark::Initialize(&argc, argv);
#if defined(__x86_64__)
    if (!keepState && __builtin_cpu_supports("avx")) clearUpperVectorState();
#endif
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
