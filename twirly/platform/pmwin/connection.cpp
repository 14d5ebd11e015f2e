// The program's one connection to the window manager (its anchor block), and what tests
// choose for it before it is made.
#include <cassert>

#include "pmwin/window_manager.h"

namespace pm::win {

namespace {

std::unique_ptr<driver::Driver> g_chosen_driver;
std::unique_ptr<WindowManager> g_manager;
WindowManager::MessageHook g_chosen_hook;
std::shared_ptr<a11y::Adapter> g_chosen_accessibility;
std::string g_last_error;

} // namespace

WindowManager& manager() {
    assert(g_manager && "WinInitialize has not been called");
    return *g_manager;
}

bool connected() {
    return g_manager != nullptr;
}

bool connect() {
    if (g_manager)
        return true;
    std::unique_ptr<driver::Driver> driver = std::move(g_chosen_driver);
    if (!driver) {
        g_last_error.clear();
        driver = driver::make_driver(driver::default_driver_name(), g_last_error);
        if (!driver)
            return false;
    }
    g_manager = std::make_unique<WindowManager>(std::move(driver));
    g_manager->set_message_hook(std::move(g_chosen_hook));
    g_chosen_hook = nullptr;
#ifndef __EMSCRIPTEN__
    g_manager->set_accessibility_adapter(std::move(g_chosen_accessibility));
#endif
    return true;
}

void disconnect() {
    if (!g_manager)
        return;
    // Window procedures still run while the last windows go, and may use the manager.
    g_manager->destroy_all_windows();
    g_manager.reset();
}

void use_driver(std::unique_ptr<driver::Driver> driver) {
    g_chosen_driver = std::move(driver);
}

void use_message_hook(WindowManager::MessageHook hook) {
    g_chosen_hook = std::move(hook);
}

void use_accessibility_adapter(std::shared_ptr<a11y::Adapter> adapter) {
    g_chosen_accessibility = std::move(adapter);
}

const std::string& last_error() {
    return g_last_error;
}

} // namespace pm::win
