#pragma once
// How long a test waits for what a thread, a timer or another program brings
// about. Generous, for a loaded machine and the sanitizers: a wait for a
// condition that comes at once costs nothing.
inline constexpr int kPatienceMs = 30000;
