#include "a11y/web_adapter.h"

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

} // namespace

std::shared_ptr<Adapter> web_adapter() {
    static WebAdapter adapter;
    return std::shared_ptr<Adapter>(std::shared_ptr<Adapter>(), &adapter);
}

} // namespace pm::a11y
