// Seeded random pieces for the differential tests: an alphabet rich in the bytes the tables and
// the search texts are made of, mixed with whole and partial table entries.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tables/code_table.h"
#include "tables/codepage.h"

namespace velmora::testing {

class RandomText {
  public:
    explicit RandomText(std::uint32_t seed) : rng_(seed) {
        std::set<unsigned char> bytes;
        for (const NamedTable& named : BuiltinTables()) {
            for (const std::string& entry : named.table) {
                for (char c : entry) {
                    const auto b = static_cast<unsigned char>(c);
                    bytes.insert(b);
                    bytes.insert(Cp1250ToUpper(b));
                    bytes.insert(Cp1250ToLower(b));
                }
                if (!entry.empty())
                    tokens_.push_back(entry);
            }
        }
        for (char c : std::string("&#0123456789;<>\r\n "))
            bytes.insert(static_cast<unsigned char>(c));
        alphabet_.assign(bytes.begin(), bytes.end());
    }

    std::mt19937& rng() { return rng_; }

    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool Chance(int percent) { return Uniform(0, 99) < percent; }

    unsigned char AlphabetByte() {
        return alphabet_[static_cast<std::size_t>(
            Uniform(0, static_cast<int>(alphabet_.size()) - 1))];
    }

    // A text in which each byte's case is flipped at random (Windows-1250 case pairs).
    std::string MixCase(std::string text) {
        for (char& c : text) {
            const auto b = static_cast<unsigned char>(c);
            c = static_cast<char>(Chance(50) ? Cp1250ToUpper(b) : Cp1250ToLower(b));
        }
        return text;
    }

    // A piece of about `length` bytes: alphabet bytes, any byte now and then, and whole or cut
    // off tokens (table entries and the given extra texts), some in mixed case.
    std::string Piece(std::size_t length, const std::vector<std::string>& extra = {}) {
        std::string piece;
        while (piece.size() < length) {
            const int kind = Uniform(0, 99);
            if (kind < 55) {
                piece += static_cast<char>(AlphabetByte());
            } else if (kind < 60) {
                piece += static_cast<char>(Uniform(0, 255));
            } else {
                const bool from_extra = !extra.empty() && Chance(50);
                const auto& pool = from_extra ? extra : tokens_;
                std::string token =
                    pool[static_cast<std::size_t>(Uniform(0, static_cast<int>(pool.size()) - 1))];
                if (Chance(15) && token.size() > 1)
                    token.resize(
                        static_cast<std::size_t>(Uniform(1, static_cast<int>(token.size()) - 1)));
                if (Chance(25))
                    token = MixCase(token);
                piece += token;
            }
        }
        return piece;
    }

    // A short text over a small alphabet, so that texts often share bytes, are prefixes of one
    // another, overlap themselves or each other.
    std::string ShortText(int max_length, const std::string& letters) {
        std::string text;
        const int n = Uniform(0, max_length);
        for (int i = 0; i < n; ++i)
            text +=
                letters[static_cast<std::size_t>(Uniform(0, static_cast<int>(letters.size()) - 1))];
        return text;
    }

    const std::vector<std::string>& tokens() const { return tokens_; }

  private:
    std::mt19937 rng_;
    std::vector<unsigned char> alphabet_;
    std::vector<std::string> tokens_;
};

}  // namespace velmora::testing
