#pragma once

// The peak-memory probe of the render kernel. Peak memory is measured in a process of its
// own, so that memory the allocator keeps from earlier work neither hides nor inflates it.

#include <QString>

// Before anything is allocated: large blocks go straight to and from the system, so that the
// resident size follows what is really in use.
void VQRenderBenchPreparePeakProbe();

// probe is "render:FILE" or "floor:FILE". Warms up on a small photo, then works on FILE once
// and prints the memory added at the peak, in KiB, on standard output. Answers the exit status.
int VQRenderBenchRunPeakProbe(const QString &probe);
