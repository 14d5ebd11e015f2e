// xcb's XKB protocol header, which names a field `explicit`: a keyword of C++.
#pragma once

#define explicit explicit_components
#include <xcb/xkb.h>
#undef explicit
