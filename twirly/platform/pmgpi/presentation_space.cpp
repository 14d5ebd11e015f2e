/*
 * Keeps the presentation spaces in one growing table and gives callers handles in place of
 * pointers. create_ps() reuses a free slot before it adds one, find_ps() checks a handle against
 * its slot, and destroy_ps() empties the slot. A pointer from find_ps() points into the table, so
 * it must not be kept across create_ps(), which may move the table.
 */
#include "presentation_space.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <vector>

#include "colour_table.h"
#include "ps_state.h"

namespace pm::gpi {

namespace {

// A handle is (generation << 16) | (slot + 1): never 0, and a stale handle whose slot was
// reused no longer matches.
struct Slot {
    // Survives the end of the space, so the next one in this slot gets a different number.
    std::uint16_t generation = 0;
    std::optional<PresentationSpace> ps;
};

std::vector<Slot>& slots() {
    static std::vector<Slot> table;
    return table;
}

// The slot number plus one has to fit the low 16 bits of the handle.
constexpr std::size_t max_slots = 0xFFFF;

} // namespace

HPS create_ps(driver::Framebuffer& framebuffer, const driver::Rect& window,
              const driver::Rect& clip) {
    std::vector<Slot>& table = slots();
    auto free_slot =
        std::find_if(table.begin(), table.end(), [](const Slot& s) { return !s.ps.has_value(); });
    if (free_slot == table.end()) {
        if (table.size() >= max_slots) {
            assert(!"presentation spaces are made and never destroyed");
            return NULLHANDLE;
        }
        table.emplace_back();
        free_slot = table.end() - 1;
    }
    Slot& slot = *free_slot;
    // Wraps from 0xFFFF to 1, never to 0. Slot 0 gives handle 0x00010001 first and 0x00020001 when
    // reused.
    slot.generation =
        static_cast<std::uint16_t>(slot.generation == 0xFFFF ? 1 : slot.generation + 1);

    const driver::Rect whole{0, 0, framebuffer.width, framebuffer.height};
    PresentationSpace ps;
    ps.framebuffer = &framebuffer;
    ps.window = window;
    ps.clip = intersect(intersect(clip, window), whole);
    ps.colour = CLR_NEUTRAL;
    ps.rgb = rgb_of(CLR_NEUTRAL);
    slot.ps = ps;

    const auto index = static_cast<HPS>(free_slot - table.begin());
    return (HPS{slot.generation} << 16) | (index + 1);
}

// A null handle is ignored. A stale one trips the assert, or does nothing where asserts are
// compiled out.
void destroy_ps(HPS hps) {
    if (hps == NULLHANDLE)
        return;
    const bool live = find_ps(hps) != nullptr;
    assert(live && "destroy_ps: not a live presentation space");
    if (live)
        slots()[(hps & 0xFFFF) - 1].ps.reset();
}

PresentationSpace* find_ps(HPS hps) {
    const std::size_t index = hps & 0xFFFF;
    std::vector<Slot>& table = slots();
    if (index == 0 || index > table.size())
        return nullptr;
    Slot& slot = table[index - 1];
    if (!slot.ps || slot.generation != (hps >> 16))
        return nullptr;
    return &*slot.ps;
}

// Cuts the clip again by the framebuffer's present size, which may have changed since create_ps().
driver::Rect drawable(const PresentationSpace& ps) {
    return intersect(ps.clip, driver::Rect{0, 0, ps.framebuffer->width, ps.framebuffer->height});
}

} // namespace pm::gpi
