#pragma once

// For the start benchmark: when the environment names TWK_STARTUP_PROBE, the first window that
// is put on screen writes "exposed" on a line of standard output. The benchmark's bare window
// reports the same way, so both are timed alike.
void reportFirstExposureWhenAsked();
