#pragma once

// The main screen's backing scale factor: device pixels per unit of the user interface.

#include "base/VQExport.h"

class QUILLCORE_EXPORT VQScreen
{
public:
    // The primary screen's device pixel ratio when a screen exists, else 1; an override
    // set for tests wins. Read afresh on every call.
    static double backingScaleFactor();
    // Sets the factor answered from now on; 0 returns to the screen's own.
    static void setBackingScaleFactorOverride(double factor);
};
