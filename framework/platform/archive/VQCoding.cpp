/*
 * Defines the out-of-line virtual destructor of the coding interface.
 */
#include "archive/VQCoding.h"

VQCoding::~VQCoding() = default;
