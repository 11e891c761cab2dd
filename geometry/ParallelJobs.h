#pragma once

#include <cstddef>
#include <functional>
#include <memory>

// Runs task(0) .. task(count - 1) on a small pool kept for the polygon layer,
// the calling thread taking its share, and returns once every call has
// returned. Tasks must not depend on one another's order; a caller that wants
// the same result as a plain loop writes each task's output to its own slot.
// With the pool busy or absent, or the caller held to one processor, the
// calling thread runs them all.
void runInParallel(std::size_t count, const std::function<void(std::size_t)>& task);

// The processors this thread may run on (its affinity, which a container or
// taskset narrows below the machine's), at least one.
std::size_t allowedProcessors();

// How many threads could run a batch at once: the pool's and the caller's,
// no more than the processors this thread may run on. Work split only so
// that its parts run side by side is not worth splitting below two.
std::size_t parallelWorkers();

// Drops the reference on a pool thread, so that a large structure of many
// small blocks is freed there instead of in the caller's time.
void releaseInPool(std::shared_ptr<void> garbage);
