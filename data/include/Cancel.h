// Cancelling long work: a flag that a job reads between its rows, lines or steps.
#pragma once

#include <atomic>

// Set from anywhere, a signal handler included, to end a job at its next row, line or step.
using CANCEL = std::atomic<bool>;
static_assert(CANCEL::is_always_lock_free, "a signal handler sets it");

// Whether `cancel` is given and set.
inline bool Cancelled(const CANCEL *cancel)
{
  return cancel && cancel->load(std::memory_order_relaxed);
}
