/*
 * Defines VQCoding's defaulted destructor out of line.
 */
#include "VQCoding.h"

VQCoding::~VQCoding() = default;
