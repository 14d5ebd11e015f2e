#include "a11y/web_adapter.h"

#include <emscripten.h>

#include "a11y/mirror_adapter.h"

// Node ids travel as doubles, which hold them exactly (below 2^53).
extern "C" {
void web_a11y_put(double id, double parent, double next, int role, unsigned states,
                  const char* name, const char* key, const char* text, int caret, double label);
void web_a11y_drop(double id);
void web_a11y_focus(double id);
}

namespace pm::a11y {

namespace {

class WebAdapter final : public MirrorAdapter {
  public:
    // A reader's click on the element of `id`, or its focus moved there (web_mirror.js).
    bool act(NodeId id, Request request) const { return activate(id, request); }

    // The mirror goes when the program ends: the page then shows only that it has.
    ~WebAdapter() override {
        if (m_root != no_node)
            web_a11y_drop(static_cast<double>(m_root));
    }

  private:
    void put(const Node& n, NodeId next) override {
        if (n.parent == no_node)
            m_root = n.id;
        web_a11y_put(static_cast<double>(n.id), static_cast<double>(n.parent),
                     static_cast<double>(next), static_cast<int>(n.role), n.states, n.name.c_str(),
                     n.key_binding.c_str(), n.text.c_str(), n.caret,
                     static_cast<double>(n.labelled_by));
    }
    void drop(NodeId id) override { web_a11y_drop(static_cast<double>(id)); }
    void focus(NodeId id) override { web_a11y_focus(static_cast<double>(id)); }

    NodeId m_root = no_node;
};

WebAdapter& the_adapter() {
    static WebAdapter adapter;
    return adapter;
}

} // namespace

std::shared_ptr<Adapter> web_adapter() {
    return std::shared_ptr<Adapter>(std::shared_ptr<Adapter>(), &the_adapter());
}

} // namespace pm::a11y

// The page calls it while the program waits for input, `focus` 0 for a click: whether the node
// takes the request, which is then done once the page has woken the program.
extern "C" EMSCRIPTEN_KEEPALIVE int web_a11y_act(double id, int focus) {
    return pm::a11y::the_adapter().act(static_cast<pm::a11y::NodeId>(id),
                                       focus ? pm::a11y::Adapter::Request::focus
                                             : pm::a11y::Adapter::Request::action);
}
