// The screens before the menu: loading, the caller file, the logo with its set choice.
#pragma once

#include "door/call.h"

namespace nelk {

/// The loading screen: a form feed, "LOADING " and the program's name, and
/// the two notice lines.
void ShowLoading(Call& call);

/// With a caller on a line and neither name nor mode given, takes the name
/// from the first field of BBS.ANS (ANSI mode) or else BBS.ASC (ASCII mode);
/// in local mode, or with a name or mode given, a missing name becomes
/// "LOCAL ". Logs "Online: " and the name; settles the display mode.
void ReadCallerFile(Call& call);

/// Shows LOGO.<mode> (LOGO.ASC when an ANSI caller has no LOGO.ANS) and asks
/// its question until the reply is one of its three set keys or empty; sets
/// the set letter (A unless the second or third key was chosen) and logs it.
void ShowLogo(Call& call);

}  // namespace nelk
