// The picture the client should show for a drawing state, held against the pixels.
#pragma once

#include <string>

#include "session.h"

namespace twirly_test {

// Compares the client's pixels with the fill and the boxes the model computes for the
// current drawing state: the fill covers the client exactly, every corner of every box is in
// the foreground colour, every pixel of every edge lies within one pixel of a foreground
// pixel, and every foreground pixel within one pixel of an edge. Empty when they agree,
// otherwise a description of the first difference.
std::string picture_differences(Session& session);

} // namespace twirly_test
