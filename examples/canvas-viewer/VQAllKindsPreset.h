#pragma once

// A preset with every kind of watermark, placed relative to the image so that it fits any
// photo: what the canvas viewer shows and the canvas benchmark draws.

#include "model/VQPreset.h"

// Six watermarks, one of each kind: text with a shadow, image, square, strikethrough,
// arrow, pixellate.
VQPresetPtr VQCreateAllKindsPreset();
// Ten: the six, a second pixellate, a circle, a second square and a second text.
VQPresetPtr VQCreateTenWatermarkPreset();
