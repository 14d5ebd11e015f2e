#include "res/resources.h"

#include <cassert>
#include <map>
#include <utility>

namespace pm::res {

namespace {

using Key = std::pair<std::uint16_t, std::uint16_t>;

// Function-local, so that registrations from other translation units' static initialisers
// find the table constructed whatever the initialisation order.
std::map<Key, std::span<const std::uint8_t>>& table() {
    static std::map<Key, std::span<const std::uint8_t>> resources;
    return resources;
}

} // namespace

void register_resource(std::uint16_t type, std::uint16_t id, std::span<const std::uint8_t> bytes) {
    [[maybe_unused]] const bool inserted = table().emplace(Key{type, id}, bytes).second;
    assert(inserted && "register_resource: a resource with this type and id already exists");
}

std::optional<std::span<const std::uint8_t>> find_resource(std::uint16_t type, std::uint16_t id) {
    const auto it = table().find(Key{type, id});
    if (it == table().end())
        return std::nullopt;
    return it->second;
}

} // namespace pm::res
