/*
 * Keeps a line of text with two positions in it, the anchor and the caret, and works out typing,
 * deleting and moving on them. Inserting and deleting leave the two together, so no selection
 * survives an edit. Movement goes through place, which clamps to the text, and growth goes through
 * type, which enforces the limit.
 */
#include "pmwin/entryfield_edit.h"

#include <algorithm>

namespace pm::win {

void EditBuffer::set_text(std::string_view text) {
    m_text.assign(text.substr(0, std::min(text.size(), m_limit)));
    m_caret = m_anchor = m_text.size();
}

void EditBuffer::set_limit(std::size_t limit) {
    m_limit = limit;
    if (m_text.size() > m_limit)
        m_text.resize(m_limit);
    // The cut may have left either position beyond the new end.
    m_caret = std::min(m_caret, m_text.size());
    m_anchor = std::min(m_anchor, m_text.size());
}

void EditBuffer::erase_selection() {
    const std::size_t begin = selection_begin();
    m_text.erase(begin, selection_end() - begin);
    m_caret = m_anchor = begin;
}

bool EditBuffer::type(char ch) {
    const std::size_t selected = selection_end() - selection_begin();
    // At a limit of 5, a full text with 2 characters selected passes, as 5 - 2 + 1 is 4. With none
    // selected it comes to 6 and is refused before anything is erased.
    if (m_text.size() - selected + 1 > m_limit)
        return false;
    erase_selection();
    m_text.insert(m_caret, 1, ch);
    m_caret = m_anchor = m_caret + 1;
    return true;
}

bool EditBuffer::type_all(std::string_view text) {
    bool typed = false;
    for (const char ch : text)
        typed = type(ch) || typed;
    return typed;
}

void EditBuffer::key(EditKey key, bool extend) {
    switch (key) {
    case EditKey::left:
        if (has_selection() && !extend)
            place(selection_begin(), false);
        else
            place(m_caret > 0 ? m_caret - 1 : 0, extend);
        break;
    case EditKey::right:
        if (has_selection() && !extend)
            place(selection_end(), false);
        else
            place(m_caret + 1, extend);
        break;
    case EditKey::home:
        place(0, extend);
        break;
    case EditKey::end:
        place(m_text.size(), extend);
        break;
    case EditKey::backspace:
        if (has_selection()) {
            erase_selection();
        } else if (m_caret > 0) {
            m_text.erase(m_caret - 1, 1);
            m_caret = m_anchor = m_caret - 1;
        }
        break;
    case EditKey::del:
        if (has_selection())
            erase_selection();
        else if (m_caret < m_text.size())
            m_text.erase(m_caret, 1);
        break;
    }
}

void EditBuffer::select_all() {
    m_anchor = 0;
    m_caret = m_text.size();
}

void EditBuffer::place(std::size_t pos, bool extend) {
    m_caret = std::min(pos, m_text.size());
    if (!extend)
        m_anchor = m_caret;
}

} // namespace pm::win
