// The GLX swap-interval control: the engine's eighth extended entry point.
#pragma once

// Looks the entry point up for the current GL context; true when one exists.
bool findSwapInterval();
// Sets the swap interval (1: wait for vertical blank, 0: do not) through the
// entry point findSwapInterval found; false when there is none.
bool setSwapInterval(int interval);
