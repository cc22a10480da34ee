// What the plain c, s, z and d of a text say for its being written without the diacritics: the
// figures of the detection's model made into a table once, shared by the detection and the
// byte-by-byte form the tests hold it to.
#pragma once

#include <array>
#include <cstdint>

namespace velmora::detect_model {

// For each plain letter and its neighbours: how much likelier the letter is there in a text
// written without the diacritics than in one written with them (the log of one plus the odds
// that it lost its diacritic), less what that comes to on average over the plain letters of a
// text written with them, so that such a text sums to about nothing however long it is.
struct WithoutDiacriticsTable {
    // [group of kPlainOfMarked][class before][class after]; a class is 0 to 25 for a letter,
    // 26 for any other character.
    std::array<std::array<std::array<double, 27>, 27>, 4> value{};
    std::array<std::int8_t, 256> group_of{};   // of each byte: its group, or -1
    std::array<std::uint8_t, 256> class_of{};  // of each byte as a neighbour
    WithoutDiacriticsTable();
};

// The table, made on first use.
const WithoutDiacriticsTable& WithoutDiacriticsLogs();

}  // namespace velmora::detect_model
