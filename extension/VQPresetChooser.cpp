/*
 * Gives the abstract chooser its out-of-line virtual destructor.
 */
#include "VQPresetChooser.h"

VQPresetChooser::~VQPresetChooser() = default;
