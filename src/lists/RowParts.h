#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

// Work over a long list's rows, split among the cores: one part per core (at most eight), each on
// a thread of its own, joined before this returns. A list too short to gain from more threads is one
// part, worked on the calling thread.
namespace RowParts {

// Below this many rows per part one thread is done sooner than several start.
inline constexpr size_t RowsPerPart = 50000;
// The most parts a run splits into; the benchmark sets 1 to time the single-thread pass beside the
// split one.
inline std::atomic<size_t> maxParts { 8 };

// work(first, end) for each part of the rows [0, count), in the rows' order; the results in that order.
template <typename Work>
auto run(size_t count, const Work& work) -> std::vector<decltype(work(size_t(), size_t()))>
{
    using Result = decltype(work(size_t(), size_t()));
    const size_t parts
        = std::clamp<size_t>(std::min<size_t>(count / RowsPerPart, std::thread::hardware_concurrency()), 1,
            std::max<size_t>(maxParts.load(), 1));
    std::vector<Result> results(parts);
    if (parts == 1) {
        results[0] = work(0, count);
        return results;
    }
    std::vector<std::thread> threads;
    for (size_t part = 0; part < parts; ++part)
        threads.emplace_back(
            [&, part] { results[part] = work(count * part / parts, count * (part + 1) / parts); });
    for (std::thread& thread : threads)
        thread.join();
    return results;
}

} // namespace RowParts
