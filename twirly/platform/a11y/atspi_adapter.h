// The tree served to AT-SPI2 screen readers on the accessibility bus, over libdbus driven by
// the driver's one wait (its watches): no thread, no bus started.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "a11y/adapter.h"
#include "driver/watches.h"

struct DBusConnection;
struct DBusMessage;
struct DBusWatch;
struct DBusTimeout;
struct DBusPendingCall;

namespace pm::a11y {

class AtspiAdapter : public Adapter {
  public:
    // Connects to the bus at `address` and embeds the application in the registry's desktop;
    // null on any failure, with nothing left behind.
    static std::unique_ptr<AtspiAdapter> connect(const std::string& address,
                                                 driver::Watches& watches);
    ~AtspiAdapter() override;
    AtspiAdapter(const AtspiAdapter&) = delete;
    AtspiAdapter& operator=(const AtspiAdapter&) = delete;

    bool listening() const override { return m_connection != nullptr; }
    void update(const Tree& tree, const std::vector<Event>& events) override;
    // Asks the registry whether a reader's keystroke listener takes the key, once the
    // registry has answered the embedding (where there is none, keys are not held).
    bool offer_key(const driver::Event& key, std::uint64_t ticket) override;

    // libdbus's callbacks, public for its C interface.
    bool add_watch(DBusWatch* watch);
    void remove_watch(DBusWatch* watch);
    void toggle_watch(DBusWatch* watch);
    bool add_timeout(DBusTimeout* timeout);
    void remove_timeout(DBusTimeout* timeout);
    void toggle_timeout(DBusTimeout* timeout);
    // The registry's answers: to the embedding, and on a key.
    void embedded(DBusPendingCall* call);
    void key_answered(DBusPendingCall* call);
    // True when the message was for an accessible object.
    bool handle(DBusMessage* message);

    // Made by connect() alone.
    struct Made {};
    AtspiAdapter(Made, driver::Watches& watches) : m_watches(watches) {}

  private:
    void dispatch();
    void emit(const Event& event);
    void emit_text_change(const Node* before, const Node* after);
    // An object event carrying text (a text change's).
    void send_signal(const std::string& path, const char* member, const std::string& detail,
                     int detail1, int detail2, const std::string& text);

    driver::Watches& m_watches;
    DBusConnection* m_connection = nullptr;
    std::string m_name; // our unique name on the bus
    std::map<DBusWatch*, int> m_watch_ids;
    std::map<DBusTimeout*, int> m_timeout_ids;
    Tree m_tree;
    DBusPendingCall* m_embed_call = nullptr;
    bool m_registry = false;                               // the registry answered the embedding
    std::map<DBusPendingCall*, std::uint64_t> m_key_calls; // each key's ticket
};

} // namespace pm::a11y
