#include "expression.h"

#include "preprocessor.h"

namespace pm::rc {

namespace {

constexpr int max_expression_depth = 64;
// Checked after every operation: far beyond any field, and far from overflowing 64 bits.
constexpr std::int64_t max_magnitude = std::int64_t(1) << 40;
// The tokens read to work out constants again after a change of the definitions they are
// built from: a few times what real scripts need, and a small part of a second. Working out
// a definition the first time is bounded by its text.
constexpr std::size_t max_tokens_worked_out_again = max_input_size / 4;

} // namespace

// One expression over the script, or over the value of a constant.
template <class Tokens> class Evaluator::Expression {
  public:
    // `again`: a constant's value worked out again, whose tokens count against the bound.
    Expression(Evaluator& evaluator, Tokens& tokens, bool in_constant, bool again, int depth)
        : m_evaluator(evaluator), m_tokens(tokens), m_in_constant(in_constant), m_again(again),
          m_depth(depth) {}

    std::int64_t parse() {
        std::int64_t value = unary();
        for (;;) {
            const Token* op = current();
            if (!op || op->kind != TokenKind::punct ||
                (op->text != "|" && op->text != "+" && op->text != "-"))
                return value;
            const char operation = op->text[0];
            const SourcePos at = op->pos;
            take();
            const std::int64_t right = unary();
            if (operation == '|')
                value |= right;
            else if (operation == '+')
                value += right;
            else
                value -= right;
            check(value, at);
        }
    }

    // After the whole value of a constant: what is left, if anything.
    const Token* rest() { return current(); }

  private:
    const Token* current() {
        const Token& t = m_tokens.peek();
        return t.kind == TokenKind::end ? nullptr : &t;
    }

    void take() {
        const Token& t = m_tokens.peek();
        if (m_again && ++m_evaluator.m_tokens_worked_out_again > max_tokens_worked_out_again)
            fail(t.pos, "constants worked out again too often: the definitions they are built "
                        "from keep changing");
        m_last = t.pos;
        m_tokens.skip();
    }

    // Where the expression ends when it ends too early: the end of the script, or the last
    // token of a constant's value.
    SourcePos end_pos() { return m_in_constant ? m_last : m_tokens.peek().pos; }

    void check(std::int64_t value, const SourcePos& at) const {
        if (value > max_magnitude || value < -max_magnitude)
            fail(at, "number out of range");
    }

    std::int64_t unary() {
        if (++m_depth > max_expression_depth)
            fail(current() ? current()->pos : end_pos(), "expression nested too deeply");
        const Token* t = current();
        if (!t)
            fail(end_pos(), "expected a number");
        const SourcePos at = t->pos;
        const char punct = t->kind == TokenKind::punct ? t->text[0] : '\0';
        std::int64_t value = 0;
        if (t->kind == TokenKind::number) {
            value = t->value;
            take();
        } else if (t->kind == TokenKind::identifier) {
            // The name is evaluated where it stands, before what follows it is read.
            value = constant(*t);
            take();
        } else if (punct == '-') {
            take();
            value = -unary();
        } else if (punct == '~') {
            take();
            value = ~unary() & 0xFFFFFFFF;
        } else if (punct == '(') {
            take();
            value = parse();
            const Token* close = current();
            if (!close || close->kind != TokenKind::punct || close->text != ")")
                fail(close ? close->pos : at, "expected ')'");
            take();
        } else {
            fail(at, "expected a number");
        }
        --m_depth;
        return value;
    }

    std::int64_t constant(const Token& name) {
        const Define* define = m_evaluator.m_defines.find(name.text);
        if (!define)
            fail(name.pos, "unknown constant '" + excerpt(name.text) + "'");
        if (define->value_size == 0)
            fail(name.pos, "constant '" + excerpt(name.text) + "' has no value");
        // A constant that refers to itself never gets here twice: its evaluation runs into
        // the depth limit before it is stored.
        const std::uint32_t now = m_evaluator.m_defines.changes() + 1;
        if (define->number_holds_for == now)
            return define->number;
        Lexer lexer(define->value(), define->pos);
        Expression<Lexer> value(m_evaluator, lexer, true, define->worked_out_before, m_depth);
        const std::int64_t v = value.parse();
        if (const Token* rest = value.rest())
            fail(rest->pos, "constant '" + excerpt(name.text) + "' is not a number");
        define->number = v;
        define->number_holds_for = now;
        define->worked_out_before = true;
        return v;
    }

    Evaluator& m_evaluator;
    Tokens& m_tokens;
    bool m_in_constant;
    bool m_again;
    int m_depth;
    SourcePos m_last;
};

std::int64_t Evaluator::evaluate(Preprocessor& script) {
    return Expression<Preprocessor>(*this, script, false, false, 0).parse();
}

} // namespace pm::rc
