#pragma once

#include <QString>
#include <functional>

// Runs the main thread's event loop until the predicate holds or the timeout passes;
// answers the predicate's last value. Work queued on the main queue runs meanwhile.
bool VQTestSpinUntil(const std::function<bool()> &predicate, int timeoutMs = 2000);

// Runs the main thread's event loop for a while.
void VQTestSpin(int ms);

// The folder of shared test photographs, or an empty string when it is absent.
QString VQTestFixturesDir();
