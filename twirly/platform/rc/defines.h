// The #define constants of one compilation, as the script has defined them so far.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "diagnostic.h"

namespace pm::rc {

// A constant's value is the text of its tokens, lexed again where it is evaluated: a constant
// costs its name and a few words whatever its length. Names and values point into the text of
// the files read, which the compilation keeps.
struct Define {
    std::string_view value() const { return {value_start, value_size}; }

    const char* value_start = nullptr;
    std::uint32_t value_size = 0; // 0 for a name defined without a value
    // The Defines::changes() that `number` holds for, plus one; 0 while it is not worked out.
    mutable std::uint32_t number_holds_for = 0;
    SourcePos pos; // of the value's first token, or of the name when there is none
    mutable std::int64_t number = 0; // the value as worked out (expression.h)
    // Worked out before, for definitions that changed since: working it out again costs
    // time beyond the text read, which expression.cpp bounds.
    mutable bool worked_out_before = false;
};

// A table of open addressing over entries that stay where they are: one script may define a
// million names, each a few bytes of text, and the table must stay within a small multiple of
// that and find a name without walking the heap.
class Defines {
  public:
    const Define* find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != nullptr; }

    void define(std::string_view name, const Define& define);
    void undefine(std::string_view name);

    // How often a definition was replaced or removed: a value worked out from the
    // definitions holds as long as this stays the same. A new name changes no value, since
    // nothing could be worked out from it before.
    std::uint32_t changes() const { return m_changes; }

  private:
    struct Entry {
        const char* name;
        std::uint32_t name_size;
        bool defined; // an #undef leaves the entry, for the name's next #define
        Define define;
    };
    struct Slot {
        std::uint32_t hash;
        std::uint32_t entry; // its index plus one; 0 for an empty slot
    };

    Entry* lookup(std::string_view name, std::uint32_t hash) const;
    void grow();

    std::deque<Entry> m_entries;
    std::vector<Slot> m_slots; // a power of two of them, at most 70% used
    std::uint32_t m_changes = 0;
};

} // namespace pm::rc
