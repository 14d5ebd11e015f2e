// The browser's adapter: the tree mirrored as elements of the page with ARIA roles, beside the
// canvases the program draws on (which screen readers are told to pass over), the page's focus
// on the element of the node with the focus; a reader's click on an element, or its focus moved
// to one, comes back as a request of the node. The page's side is web_mirror.js.
#pragma once

#include <memory>

#include "a11y/adapter.h"

namespace pm::a11y {

// The page's one adapter. It lasts as long as the program and is owned by no one: the
// pointer has no count of owners, whose control block would cost every visitor the run-time
// type machinery of its class.
std::shared_ptr<Adapter> web_adapter();

} // namespace pm::a11y
