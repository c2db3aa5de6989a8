// Heap allocations counted for the steady-frame benchmarks: replacement operators new and delete
// that count every call, and the steady loop that reports them. Include it in exactly one source
// file of a benchmark binary (each binary is one file).
#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

std::size_t gAllocations = 0; // operator new calls in this process

void* allocate(std::size_t size) {
    ++gAllocations;
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

constexpr int STEADY_WARM_UP_FRAMES = 3;

/// Warms up, then times `frame`; reports heap allocations per frame ("allocs/frame") and fails
/// the run when `rasterised()`, the text units drawn so far, changed in the timed loop.
template <typename Frame, typename Rasterised>
void steadyFrames(benchmark::State& state, Frame frame, Rasterised rasterised) {
    for (int i = 0; i < STEADY_WARM_UP_FRAMES; ++i)
        frame();
    const uint64_t drawnBefore = rasterised();
    const std::size_t allocations = gAllocations;
    for (auto _ : state)
        frame();
    state.counters["allocs/frame"] =
        double(gAllocations - allocations) / double(state.iterations());
    if (rasterised() != drawnBefore)
        state.SkipWithError("text was rasterised in the steady state");
}

/// The same where text may be drawn anew from frame to frame.
template <typename Frame> void steadyFrames(benchmark::State& state, Frame frame) {
    steadyFrames(state, frame, [] { return uint64_t(0); });
}

} // namespace
