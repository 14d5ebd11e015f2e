// The platform's own window classes, each registered by the file that implements it.
#pragma once

#include "pmwin/window_manager.h"

namespace pm::win {

void register_frame_class(WindowManager& wm);
void register_menu_class(WindowManager& wm);
// Dialog window, static text, push button, entry field and message box.
void register_dialog_classes(WindowManager& wm);

// Class names of the built-in classes: "#" and the class index of pmstyle.h.
inline constexpr const char* frame_class = "#1";
inline constexpr const char* dialog_class = "#2";
inline constexpr const char* button_class = "#3";
inline constexpr const char* menu_class = "#4";
inline constexpr const char* static_class = "#5";
inline constexpr const char* entryfield_class = "#6";

} // namespace pm::win
