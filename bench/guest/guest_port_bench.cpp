// The cost of one TForm1::WritePortByte against one bare `out` instruction, both to the LPT1
// data register of the emulated PC that the guest benchmark boots. Emulated time says nothing
// about a real machine; the ratio says whether the call adds work to the access (goal: 1.10x).
// A bare `out` inside a function of its own shows how much of any excess a call alone costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "CheckTally.h"
#include "InGuest.h"
#include "StartupPrivileges.h"
#include "Unit1.h"

namespace {

constexpr std::uint16_t kLpt1Data = 888;
constexpr std::uint8_t kWrittenByte = 0x5A;
constexpr double kGoalRatio = 1.10;

void BareOut(benchmark::State& state) {
    for (auto _ : state) {
        asm volatile("outb %b0, %w1" : : "a"(kWrittenByte), "Nd"(kLpt1Data));
    }
}

// Kept out of line: the least that any wrapper called from another file costs.
[[gnu::noinline]] void OutInOwnFunction() {
    asm volatile("outb %b0, %w1" : : "a"(kWrittenByte), "Nd"(kLpt1Data));
}

void BareOutThroughACall(benchmark::State& state) {
    for (auto _ : state) OutInOwnFunction();
}

void WritePortByte(benchmark::State& state) {
    for (auto _ : state) TForm1::WritePortByte(kLpt1Data, kWrittenByte);
}

// The host's other work only ever adds time to a repetition, so the fastest one is the figure.
double Fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

BENCHMARK(BareOut)->MinTime(0.1)->ComputeStatistics("min", Fastest);
BENCHMARK(BareOutThroughACall)->MinTime(0.1)->ComputeStatistics("min", Fastest);
BENCHMARK(WritePortByte)->MinTime(0.1)->ComputeStatistics("min", Fastest);

// Keeps each benchmark's fastest time per access as the console shows it.
class FastestReporter : public benchmark::ConsoleReporter {
public:
    // Plain text: the figures end up in CI's log.
    FastestReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min") {
                fastestNanoseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> fastestNanoseconds;
};

}  // namespace

int main() {
    if (!guest::RunningInTestGuest()) {
        std::fputs("lpt_guest_port_bench: not inside the test guest; doing nothing\n", stderr);
        return 2;
    }
    // As the program starts: the data register granted, every capability gone.
    platform::StartUpPortAccess(kLpt1Data);

    guest::CheckTally tally;
    TForm1::WritePortByte(kLpt1Data, 0xC3);
    tally.Expect(TForm1::ReadPortByte(kLpt1Data) == 0xC3,
                 "the data register is granted and latches what is written");

    // Interleaved repetitions, so that a slow spell of the host weighs on both loops alike.
    char program[] = "lpt_guest_port_bench";
    char repetitions[] = "--benchmark_repetitions=15";
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    char* arguments[] = {program, repetitions, interleaving, aggregatesOnly, nullptr};
    int argumentCount = 4;
    benchmark::Initialize(&argumentCount, arguments);
    FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double bare = reporter.fastestNanoseconds["BareOut"];
    const double throughACall = reporter.fastestNanoseconds["BareOutThroughACall"];
    const double wrapped = reporter.fastestNanoseconds["WritePortByte"];
    const double ratio = wrapped / bare;
    tally.Expect(bare > 0 && throughACall > 0 && wrapped > 0 && std::isfinite(ratio),
                 "every loop was timed");
    std::printf(
        "fastest emulated ns per access: bare out %.1f, out through a call %.1f, "
        "WritePortByte %.1f\n",
        bare, throughACall, wrapped);
    std::printf(
        "WritePortByte / bare out = %.2fx (goal %.2fx: %s); "
        "WritePortByte / out through a call = %.2fx\n",
        ratio, kGoalRatio, ratio <= kGoalRatio ? "met" : "NOT met", wrapped / throughACall);
    return tally.Close();
}
