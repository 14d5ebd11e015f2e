/*
 * Works out an expression by recursive descent over a token list, computing as it reads instead of
 * building a tree. parse() joins the operands that unary() delivers; unary() goes back to parse()
 * for parentheses and to constant() for names. constant() runs a new Expression over the tokens of
 * the definition and keeps the result in the evaluator's m_values. The position is the caller's
 * own variable, held by reference, so it ends at the first token that does not belong to the
 * expression. Errors leave by exception through fail().
 */
#include "expression.h"

namespace pm::rc {

namespace {

constexpr int max_expression_depth = 64;
// Checked after every operation: far beyond any field, and far from overflowing 64 bits.
constexpr std::int64_t max_magnitude = std::int64_t(1) << 40;

} // namespace

// One expression over a token sequence: the script's, or the value of a constant.
class Evaluator::Expression {
  public:
    Expression(Evaluator& evaluator, const std::vector<Token>& tokens, std::size_t& pos, int depth)
        : m_evaluator(evaluator), m_tokens(tokens), m_pos(pos), m_depth(depth) {}

    // The three binary operators share one precedence and group from the left, unlike in C: 1 | 1
    // + 1 is (1 | 1) + 1 = 2 here, where C gives 3. Another token ends the expression and stays
    // unread for the caller to judge.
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
        // Each operand holds a level until it returns, so a long sum stays flat while signs,
        // parentheses and constants nest. constant() passes its level on, so one limit covers them
        // together.
        if (++m_depth > max_expression_depth)
            fail(current() ? current()->pos : m_tokens.back().pos, "expression nested too deeply");
        const Token* t = current();
        if (!t) {
            // An end token gives its own position; a list that simply stops, such as the constant
            // value 1 +, is reported at its last token, the +.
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
            // The mask keeps the result an unsigned 32-bit value: ~1 is 0xFFFFFFFE, not -2.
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
        const auto it = m_evaluator.m_in.defines.find(name.text);
        if (it == m_evaluator.m_in.defines.end())
            fail(name.pos, "unknown constant '" + excerpt(name.text) + "'");
        const Define& define = it->second;
        if (define.value.empty())
            fail(name.pos, "constant '" + excerpt(name.text) + "' has no value");
        // A constant that refers to itself never gets here twice: its evaluation runs into
        // the depth limit before it is stored.
        const auto known = m_evaluator.m_values.find(&define);
        if (known != m_evaluator.m_values.end())
            return known->second;
        // The value is computed as a unit, as if in parentheses: with TWO defined as 1 + 1, 4 -
        // TWO is 2.
        std::size_t pos = 0;
        const std::int64_t v = Expression(m_evaluator, define.value, pos, m_depth).parse();
        if (pos != define.value.size())
            fail(define.value[pos].pos, "constant '" + excerpt(name.text) + "' is not a number");
        m_evaluator.m_values.emplace(&define, v);
        return v;
    }

    Evaluator& m_evaluator;
    const std::vector<Token>& m_tokens;
    std::size_t& m_pos;
    int m_depth;
};

std::int64_t Evaluator::evaluate(const std::vector<Token>& tokens, std::size_t& pos) {
    return Expression(*this, tokens, pos, 0).parse();
}

} // namespace pm::rc
