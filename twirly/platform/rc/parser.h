// The statements of a resource script: MENU and DLGTEMPLATE blocks with their items.
//
//   MENU id [load options] BEGIN items END
//     MENUITEM "text", id [, style [, attributes]]   style defaults to MIS_TEXT
//     MENUITEM SEPARATOR                              MIS_SEPARATOR | MIA_DISABLED
//     SUBMENU "text", id [, style [, attributes]] BEGIN items END   MIS_SUBMENU added
//   DLGTEMPLATE id [load options] BEGIN
//     DIALOG "text", id, x, y, cx, cy [, style [, frame controls]] BEGIN
//       CONTROL "text", id, x, y, cx, cy, class, style
//     END
//   END
//
// { and } may stand for BEGIN and END. Numbers are expressions (expression.h).
#pragma once

#include <functional>

#include "preprocessor.h"
#include "res/template_format.h"

namespace pm::rc {

struct Resource {
    std::uint16_t type = 0; // res::rt_menu or res::rt_dialog
    std::uint16_t id = 0;
    SourcePos pos;
    res::MenuTemplate menu;
    res::DialogTemplate dialog;
};

// Gives each resource to `take` as soon as it is read, so that only one is held at a time.
// Throws CompileError.
void parse_script(Preprocessor& input, const std::function<void(const Resource&)>& take);

} // namespace pm::rc
