// The #define constants of one compilation, as the script has defined them so far.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "diagnostic.h"

namespace pm::rc {

// A constant's value is the text of its tokens, lexed again where it is evaluated: a constant
// costs its name and a few words whatever its length. Names and values point into the text of
// the files read, which the compilation keeps.
struct Define {
    std::string_view value; // empty for a name defined without a value
    SourcePos pos;          // of the value's first token, or of the name when there is none
    // The value as worked out (expression.h), and the Defines::changes() it holds for, plus
    // one; 0 while it is not worked out.
    mutable std::int64_t number = 0;
    mutable std::uint64_t number_holds_for = 0;
};

class Defines {
  public:
    const Define* find(std::string_view name) const {
        const auto it = m_defines.find(name);
        return it == m_defines.end() ? nullptr : &it->second;
    }
    bool contains(std::string_view name) const { return m_defines.count(name) > 0; }

    void define(std::string_view name, const Define& define) {
        const auto [it, added] = m_defines.try_emplace(name, define);
        if (!added) {
            it->second = define;
            ++m_changes;
        }
    }
    void undefine(std::string_view name) {
        if (m_defines.erase(name) > 0)
            ++m_changes;
    }

    // How often a definition was replaced or removed: a value worked out from the
    // definitions holds as long as this stays the same. A new name changes no value, since
    // nothing could be worked out from it before.
    std::uint64_t changes() const { return m_changes; }

  private:
    std::unordered_map<std::string_view, Define> m_defines;
    std::uint64_t m_changes = 0;
};

} // namespace pm::rc
