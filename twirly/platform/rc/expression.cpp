#include "expression.h"

namespace pm::rc {

namespace {

constexpr int max_expression_depth = 64;
// Checked after every operation: far beyond any field, and far from overflowing 64 bits.
constexpr std::int64_t max_magnitude = std::int64_t(1) << 40;

// One expression over a token sequence: the script's, or the value of a constant.
class Expression {
  public:
    Expression(const Preprocessed& in, const std::vector<Token>& tokens, std::size_t& pos,
               int depth)
        : m_in(in), m_tokens(tokens), m_pos(pos), m_depth(depth) {}

    std::int64_t parse() {
        std::int64_t value = unary();
        for (;;) {
            const Token* op = current();
            if (!op || op->kind != TokenKind::punct ||
                (op->text != "|" && op->text != "+" && op->text != "-"))
                return value;
            ++m_pos;
            const std::int64_t right = unary();
            if (op->text == "|")
                value |= right;
            else if (op->text == "+")
                value += right;
            else
                value -= right;
            check(value, *op);
        }
    }

  private:
    const Token* current() const {
        return m_pos < m_tokens.size() && m_tokens[m_pos].kind != TokenKind::end ? &m_tokens[m_pos]
                                                                                 : nullptr;
    }

    void check(std::int64_t value, const Token& at) const {
        if (value > max_magnitude || value < -max_magnitude)
            fail(at.pos, "number out of range");
    }

    std::int64_t unary() {
        if (++m_depth > max_expression_depth)
            fail(current() ? current()->pos : m_tokens.back().pos, "expression nested too deeply");
        const Token* t = current();
        if (!t) {
            const SourcePos at = m_pos < m_tokens.size() ? m_tokens[m_pos].pos
                                 : m_tokens.empty()      ? SourcePos{}
                                                         : m_tokens.back().pos;
            fail(at, "expected a number");
        }
        ++m_pos;
        std::int64_t value = 0;
        if (t->kind == TokenKind::number) {
            value = t->value;
        } else if (t->kind == TokenKind::identifier) {
            value = constant(*t);
        } else if (t->kind == TokenKind::punct && t->text == "-") {
            value = -unary();
        } else if (t->kind == TokenKind::punct && t->text == "~") {
            value = ~unary() & 0xFFFFFFFF;
        } else if (t->kind == TokenKind::punct && t->text == "(") {
            value = parse();
            const Token* close = current();
            if (!close || close->kind != TokenKind::punct || close->text != ")")
                fail(close ? close->pos : t->pos, "expected ')'");
            ++m_pos;
        } else {
            fail(t->pos, "expected a number");
        }
        --m_depth;
        return value;
    }

    std::int64_t constant(const Token& name) {
        const auto it = m_in.defines.find(name.text);
        if (it == m_in.defines.end())
            fail(name.pos, "unknown constant '" + name.text + "'");
        const auto& value = it->second.value;
        if (value.empty())
            fail(name.pos, "constant '" + name.text + "' has no value");
        std::size_t pos = 0;
        const std::int64_t v = Expression(m_in, value, pos, m_depth).parse();
        if (pos != value.size())
            fail(value[pos].pos, "constant '" + name.text + "' is not a number");
        return v;
    }

    const Preprocessed& m_in;
    const std::vector<Token>& m_tokens;
    std::size_t& m_pos;
    int m_depth;
};

} // namespace

std::int64_t evaluate(const Preprocessed& in, const std::vector<Token>& tokens, std::size_t& pos) {
    return Expression(in, tokens, pos, 0).parse();
}

} // namespace pm::rc
