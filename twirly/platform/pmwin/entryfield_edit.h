// The editing rules of an entry field on its own: text, caret, selection and length limit,
// with no window behind them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pm::win {

enum class EditKey { left, right, home, end, backspace, del };

// Invariant: caret <= text.size(), anchor <= text.size(), text.size() <= limit. The
// selection runs between anchor and caret; there is none when they are equal.
class EditBuffer {
  public:
    static constexpr std::size_t default_limit = 32;

    const std::string& text() const { return m_text; }
    std::size_t caret() const { return m_caret; }
    std::size_t anchor() const { return m_anchor; }
    std::size_t limit() const { return m_limit; }
    bool has_selection() const { return m_caret != m_anchor; }
    std::size_t selection_begin() const { return m_caret < m_anchor ? m_caret : m_anchor; }
    std::size_t selection_end() const { return m_caret < m_anchor ? m_anchor : m_caret; }

    // Cuts the text to the limit when it is longer; the caret goes to the end.
    void set_text(std::string_view text);
    void set_limit(std::size_t limit);
    // Types a character over the selection; refused (false, nothing changes) when the text
    // would grow beyond the limit. The selected characters count as freed.
    bool type(char ch);
    // Types each character of `text` in turn, as the user would: the first replaces the
    // selection, and those beyond the limit are refused. Whether anything changed.
    bool type_all(std::string_view text);
    std::string_view selected_text() const {
        return std::string_view(m_text).substr(selection_begin(),
                                               selection_end() - selection_begin());
    }
    void key(EditKey key, bool extend);
    void select_all();
    // Moves the caret to `pos` (clamped), extending the selection when asked.
    void place(std::size_t pos, bool extend);

  private:
    void erase_selection();

    std::string m_text;
    std::size_t m_caret = 0;
    std::size_t m_anchor = 0;
    std::size_t m_limit = default_limit;
};

} // namespace pm::win
