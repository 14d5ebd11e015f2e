/*
 * Registers the built-in window classes with a manager, in groups; the dialog group includes the
 * push button.
 */
#include "pmwin/builtin_classes.h"

namespace pm::win {

void register_builtin_classes(WindowManager& wm) {
    register_frame_class(wm);
    register_menu_class(wm);
    register_dialog_classes(wm);
}

} // namespace pm::win
