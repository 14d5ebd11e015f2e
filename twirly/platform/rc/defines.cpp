/*
 * Maps names to constants by linear probing over slots that hold only a hash and an entry number.
 * Finding, defining and undefining share one probe, and no slot is ever emptied, so probe runs
 * stay unbroken. Replacing or removing a live definition advances the change count, which makes
 * numbers worked out earlier stale.
 */
#include "defines.h"

#include <functional>

namespace pm::rc {

namespace {

std::uint32_t hash_of(std::string_view name) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(name));
}

} // namespace

Defines::Entry* Defines::lookup(std::string_view name, std::uint32_t hash) const {
    if (m_slots.empty())
        return nullptr;
    const std::size_t mask = m_slots.size() - 1;
    // Ends because the load limit keeps some slots empty.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.entry == 0)
            return nullptr;
        if (slot.hash != hash)
            continue;
        const Entry& entry = m_entries[slot.entry - 1];
        if (std::string_view(entry.name, entry.name_size) == name)
            return const_cast<Entry*>(&entry);
    }
}

const Define* Defines::find(std::string_view name) const {
    const Entry* entry = lookup(name, hash_of(name));
    return entry && entry->defined ? &entry->define : nullptr;
}

void Defines::define(std::string_view name, const Define& define) {
    const std::uint32_t hash = hash_of(name);
    if (Entry* entry = lookup(name, hash)) {
        // After an #undef the change has already been counted.
        if (entry->defined)
            ++m_changes;
        entry->defined = true;
        entry->define = define;
        return;
    }
    // With 64 slots the 45th name grows the table (450 > 448); with none, the first does. Growing
    // must precede the probe below, since it moves slots.
    if ((m_entries.size() + 1) * 10 > m_slots.size() * 7)
        grow();
    m_entries.push_back({name.data(), static_cast<std::uint32_t>(name.size()), true, define});
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = hash & mask;
    while (m_slots[i].entry != 0)
        i = (i + 1) & mask;
    m_slots[i] = {hash, static_cast<std::uint32_t>(m_entries.size())};
}

void Defines::undefine(std::string_view name) {
    Entry* entry = lookup(name, hash_of(name));
    if (entry && entry->defined) {
        entry->defined = false;
        ++m_changes;
    }
}

void Defines::grow() {
    std::vector<Slot> slots(m_slots.empty() ? 64 : 2 * m_slots.size());
    const std::size_t mask = slots.size() - 1;
    for (const Slot& slot : m_slots) {
        if (slot.entry == 0)
            continue;
        // Stored hashes suffice: names are distinct, so none is compared.
        std::size_t i = slot.hash & mask;
        while (slots[i].entry != 0)
            i = (i + 1) & mask;
        slots[i] = slot;
    }
    m_slots = std::move(slots);
}

} // namespace pm::rc
