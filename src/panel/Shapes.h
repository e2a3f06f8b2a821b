#pragma once
// The drawn parts of an amplifier box: the shared shape widget.

#include "Shape.h"
