// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The cost of one TForm1::WritePortByte against the bare access it makes, to the LPT1 data
// register of the emulated PC that the guest benchmark boots: where start-up takes the direct
// route, one bare `out` instruction; under lockdown, where it takes the device route, one bare
// PPWDATA request to the device that start-up claimed. Emulated time says nothing about a real
// machine; the ratio says whether the call adds work to the access (goal: 1.10x). A bare `out`
// inside a function of its own shows how much of any excess a call alone costs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "CheckTally.h"
#include "InGuest.h"
#include "PortDevice.h"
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

// The descriptor of the device that start-up claimed, found among the process's own.
int claimedDevice = -1;

void BarePpwdata(benchmark::State& state) {
    unsigned char data = kWrittenByte;
    for (auto _ : state) ioctl(claimedDevice, PPWDATA, &data);
}

int OpenDescriptorOf(const std::filesystem::path& device) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        if (std::filesystem::read_symlink(entry.path(), error) == device) {
            return std::stoi(entry.path().filename().string());
        }
    }
    return -1;
}

// The host's other work only ever adds time to a repetition, so the fastest one is the figure.
double Fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

void Register(const char* name, void (*loop)(benchmark::State&)) {
    benchmark::RegisterBenchmark(name, loop)->MinTime(0.1)->ComputeStatistics("min", Fastest);
}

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
    // As the program starts: the data register granted, or under lockdown its device claimed,
    // and every capability gone.
    const portaccess::PortRoute route = portaccess::StartUpPortAccess(kLpt1Data, "/proc/self/exe");
    const bool direct = route == portaccess::PortRoute::Direct;

    guest::CheckTally tally;
    TForm1::WritePortByte(kLpt1Data, 0xC3);
    tally.Expect(TForm1::ReadPortByte(kLpt1Data) == 0xC3,
                 "the data register is reached and latches what is written");
    if (direct) {
        Register("BareOut", BareOut);
        Register("BareOutThroughACall", BareOutThroughACall);
    } else {
        // LPT1 is the second port of the lockdown boot.
        claimedDevice = OpenDescriptorOf("/dev/parport1");
        tally.Expect(route == portaccess::PortRoute::DeviceFile && claimedDevice >= 0,
                     "start-up took the device route, through /dev/parport1");
        Register("BarePpwdata", BarePpwdata);
    }
    Register("WritePortByte", WritePortByte);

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

    const double wrapped = reporter.fastestNanoseconds["WritePortByte"];
    if (direct) {
        const double bare = reporter.fastestNanoseconds["BareOut"];
        const double throughACall = reporter.fastestNanoseconds["BareOutThroughACall"];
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
    } else {
        const double bare = reporter.fastestNanoseconds["BarePpwdata"];
        const double ratio = wrapped / bare;
        tally.Expect(bare > 0 && wrapped > 0 && std::isfinite(ratio), "every loop was timed");
        std::printf(
            "fastest emulated ns per access, device route: bare PPWDATA %.1f, WritePortByte "
            "%.1f\n",
            bare, wrapped);
        std::printf("WritePortByte / bare PPWDATA = %.2fx (goal %.2fx: %s)\n", ratio, kGoalRatio,
                    ratio <= kGoalRatio ? "met" : "NOT met");
    }
    return tally.Close();
}
