// The four colours of COLOR.FIL, for callers in ANSI mode.
#pragma once

#include "door/call.h"

namespace nelk {

/// Reads COLOR.FIL: four fields, each used up to its first blank (the rest is
/// a remark), colour n = ESC "[0;" + that text + "m". A missing or short file
/// is passed over: a colour not read is ESC "[0;m".
void LoadColourTable(Call& call);

/// Empties the four colours (ASCII mode).
void ClearColourTable(Call& call);

}  // namespace nelk
