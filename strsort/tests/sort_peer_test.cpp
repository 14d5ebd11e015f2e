// On random input, every list strsort writes equals what LC_ALL=C sort makes of that cycle's
// entries.

#include "support/program_runner.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using Cycle = std::vector<std::string>;

std::string random_entry(std::mt19937& random) {
    // A small alphabet makes prefixes and equal entries common; the full range checks the
    // unsigned order of every byte that an entry can hold. Long common beginnings, ending on
    // either side of the seventh and eighth byte, make entries that differ only far in.
    static const std::string small = "aAbB 0\t~";
    static const std::string beginnings[] = {"abcdef", "abcdefg", "abcdefgh", "abcdefghi",
                                             "abcdefghijklmnopq"};
    std::uniform_int_distribution<int> length_of(1, 79);
    std::uniform_int_distribution<int> byte_of(1, 255);
    const unsigned kind = random() % 3;
    const bool from_small = kind != 0;
    std::string entry = kind == 2 ? beginnings[random() % std::size(beginnings)] : "";
    const int length =
        static_cast<int>(entry.size()) +
        (from_small ? static_cast<int>(random() % 4) + (kind == 1) : length_of(random));
    while (static_cast<int>(entry.size()) < length) {
        const char c =
            from_small ? small[random() % small.size()] : static_cast<char>(byte_of(random));
        const bool line_end = c == '\n' || c == '\x1a';
        // A carriage return as the last byte would be taken for part of the line end.
        const bool trailing_return = c == '\r' && static_cast<int>(entry.size()) == length - 1;
        if (!line_end && !trailing_return) {
            entry += c;
        }
    }
    return entry;
}

std::string sort_with_peer(const Cycle& cycle) {
    std::string input;
    for (const auto& entry : cycle) {
        input += entry + "\n";
    }
    const auto result = program_runner::run({"/bin/sh", "-c", "LC_ALL=C exec sort"}, input);
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
}

// The list lines after each result heading, without their numbers.
std::vector<std::string> listed_cycles(const std::string& out, const std::vector<Cycle>& cycles) {
    const std::string heading =
        program_runner::with_line_ends("\nHere are the sorted strings...\n");
    std::vector<std::string> lists;
    std::size_t at = 0;
    for (const auto& cycle : cycles) {
        at = out.find(heading, at);
        if (at == std::string::npos) {
            break;
        }
        at += heading.size();
        std::string list;
        for (std::size_t k = 1; k <= cycle.size(); ++k) {
            const std::string number = (k < 10 ? " " : "") + std::to_string(k) + ": ";
            EXPECT_EQ(out.compare(at, number.size(), number), 0) << "line " << k;
            at += number.size();
            // An entry holds no line feed, so the first line end found is the one that ends it.
            const std::size_t end = out.find(program_runner::line_end, at);
            list += out.substr(at, end - at) + "\n";
            at = end + program_runner::line_end.size();
        }
        lists.push_back(list);
    }
    return lists;
}

TEST(SortPeer, EveryCycleListedAsLcAllCSortOrdersIt) {
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 random(seed);
        std::vector<Cycle> cycles(60);
        std::string input;
        for (auto& cycle : cycles) {
            const int count = 1 + static_cast<int>(random() % 25);
            for (int k = 0; k < count; ++k) {
                cycle.push_back(random_entry(random));
                input += cycle.back() + (random() % 3 == 0 ? "\r\n" : "\n");
            }
            if (count < 25) {
                input += "\n";
            }
        }
        input += "\n";
        const auto result = program_runner::run({STRSORT_PATH}, input);
        ASSERT_EQ(result.status, 0);
        const auto lists = listed_cycles(result.out, cycles);
        ASSERT_EQ(lists.size(), cycles.size()) << "seed " << seed;
        for (std::size_t c = 0; c < cycles.size(); ++c) {
            ASSERT_EQ(lists[c], sort_with_peer(cycles[c])) << "seed " << seed << ", cycle " << c;
        }
    }
}

} // namespace
