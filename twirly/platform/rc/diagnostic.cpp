/*
 * Cuts long script text after 40 characters, stepping over whole UTF-8 sequences so that the cut
 * never falls inside one.
 */
#include "diagnostic.h"

namespace pm::rc {

namespace {

constexpr std::size_t max_excerpt_characters = 40;

bool continues_character(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

std::string excerpt(std::string_view text) {
    std::size_t end = 0;
    for (std::size_t characters = 0; end < text.size(); ++characters) {
        // Tested only while text is left, so exactly 40 characters come back whole.
        if (characters == max_excerpt_characters)
            return std::string(text.substr(0, end)) + "...";
        ++end;
        while (end < text.size() && continues_character(text[end]))
            ++end;
    }
    return std::string(text);
}

} // namespace pm::rc
