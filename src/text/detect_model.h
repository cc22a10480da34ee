// The figures and weights of the detection's model of Croatian text: what the detection reads
// a text's letters by, shared with the byte-by-byte form the tests hold it to.
#pragma once

namespace velmora::detect_model {

// ---- What Croatian text looks like around the ten letters ----
//
// The figures below were counted by this program's developers from the Croatian translations
// that Debian 12 installs under /usr/share/locale/hr/LC_MESSAGES (46 catalogues, the msgstr
// texts of `msgunfmt`, 869,304 characters, 15,046 of them the ten letters). They are counts,
// not weights; the model smooths them.
//
// The context of a character: the class of the character before it and of the one after it.
// Before it: S (no letter: a sign, digit, line end, the start), L (a lower-case letter), U (an
// upper-case letter) or W (a space after a lower-case letter: a word inside a sentence); after
// it: S, L or U. The twelve pairs in the order SS SL SU LS LL LU US UL UU WS WL WU.
enum Cls : int { kS = 0, kL = 1, kU = 2, kW = 3 };
constexpr int kContexts = 12;

// How often each letter stands in each context, in the order Č č Ć ć Đ đ Š š Ž ž.
constexpr std::array<std::array<int, kContexts>, 10> kLetterContexts{{
    {0, 142, 2, 0, 0, 0, 33, 0, 99, 0, 4, 0},        // Č
    {0, 109, 0, 160, 4266, 0, 0, 40, 0, 0, 319, 0},  // č
    {0, 3, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0},            // Ć
    {0, 40, 0, 150, 2094, 0, 0, 0, 0, 0, 130, 0},    // ć
    {0, 0, 0, 0, 0, 0, 0, 0, 38, 0, 0, 0},           // Đ
    {0, 0, 0, 0, 1024, 0, 0, 1, 0, 0, 0, 0},         // đ
    {0, 168, 18, 0, 0, 0, 1, 0, 43, 0, 6, 8},        // Š
    {0, 40, 0, 74, 3308, 0, 0, 9, 0, 0, 142, 0},     // š
    {0, 29, 0, 0, 0, 0, 0, 0, 16, 2, 2, 0},          // Ž
    {0, 11, 0, 26, 2384, 0, 0, 19, 0, 0, 82, 0},     // ž
}};

// How often the ten signs that CROSCII gives the letters (^ ~ ] } \ | [ { @ `) stand in each
// context in the same text, where they are signs: brackets, paths, addresses, alternatives.
// Each of them on its own, in that order, and all ten together. "[" and "`" are counted only
// where they are not in a pair on their line ("[...]", "`...'", "`...`"): the pairs read as
// signs before any context is weighed (CodeBrackets), and nearly every "[" and "`" of the text
// stands in one.
constexpr std::string_view kCrosciiSigns = "^~]}\\|[{@`";
constexpr std::array<std::array<int, kContexts>, 10> kSignContextsEach{{
    {18, 1, 0, 0, 0, 0, 0, 0, 0, 2, 3, 2},         // ^
    {6, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 1},          // ~
    {189, 66, 10, 194, 0, 1, 406, 1, 4, 2, 0, 0},  // ]
    {24, 0, 0, 9, 0, 0, 3, 0, 1, 0, 0, 0},         // }
    {70, 33, 9, 5, 1, 1, 0, 0, 0, 50, 5, 2},       // backslash
    {136, 0, 0, 15, 7, 0, 5, 0, 0, 14, 0, 0},      // |
    {20, 0, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0},        // [ (not closed on its line)
    {21, 8, 2, 1, 0, 0, 0, 0, 0, 4, 2, 0},         // {
    {7, 10, 0, 3, 102, 0, 0, 0, 0, 0, 0, 0},       // @
    {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},          // ` (not in a pair)
}};
constexpr std::array<int, kContexts> kSignContexts{808, 170, 174, 409, 115, 14,
                                                   436, 1,   16,  207, 136, 123};

// The ASCII letter after each letter (a to z, either case), and the ASCII letters of the whole
// text: "že" is common, "žl" rare, wherever ž is written.
constexpr std::array<std::array<int, 26>, 10> kNextLetters{{
    {41, 0, 0, 0, 72, 0, 0, 0, 107, 0, 1, 6, 0, 2, 0, 0, 0, 6, 0, 0, 11, 0, 0, 0, 0, 0},  // Č
    {527, 0, 0, 0, 783, 0, 0, 0,   1481, 46, 884, 52, 0,
     713, 0, 0, 0, 0,   0, 0, 208, 39,   0,  0,   0,  0},                            // č
    {0, 0, 0, 1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // Ć
    {291, 0, 0, 1, 1324, 0, 0, 0, 410, 0, 2, 0, 0, 116, 2, 0, 0, 0, 0, 0, 118, 0, 0, 0, 0, 0},  // ć
    {20, 0, 0, 1, 14, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0},       // Đ
    {211, 0, 0, 1, 477, 0, 0, 0, 64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 272, 0, 0, 0, 0, 0},  // đ
    {9, 0, 0, 0, 14, 0, 0, 0, 58, 0, 37, 1, 6, 0, 4, 27, 0, 7, 0, 26, 4, 50, 0, 0, 0, 0},   // Š
    {394, 0, 9, 0, 727, 0, 0,   0,  596, 0, 896, 4, 4,
     199, 8, 2, 0, 1,   0, 576, 16, 6,   0, 0,   0, 0},                                        // š
    {14, 0, 0, 0, 13, 0, 0, 0, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0},         // Ž
    {646, 9, 0, 48, 775, 0, 0, 0, 676, 9, 0, 0, 1, 230, 1, 0, 0, 2, 0, 0, 90, 0, 0, 0, 0, 0},  // ž
}};
constexpr std::array<int, 26> kAllLetters{
    75336, 9576,  9715,  20236, 61230, 3939,  9922,  3849,  63919, 27643, 27889, 20459, 18508,
    46258, 49766, 23927, 207,   39450, 35860, 34592, 23018, 17845, 882,   1314,  1101,  14080};

// The size of that text, how often the ten letters stand in it, and how often each ASCII sign
// from '!' to '~' stands in it (letters and digits 0).
constexpr double kMeasuredCharacters = 869304;
constexpr double kMeasuredLetters = 15046;
constexpr std::array<int, 95> kSignCounts{
    0,   124, 213, 96, 101, 5815, 307, 248, 3141, 3153, 327,  226, 3934, 8518, 4785, 935,  // sp-/
    0,   0,   0,   0,  0,   0,    0,   0,   0,    0,    3695, 704, 466,  1280, 481,  183,  // 0-?
    122, 0,   0,   0,  0,   0,    0,   0,   0,    0,    0,    0,   0,    0,    0,    0,    // @-O
    0,   0,   0,   0,  0,   0,    0,   0,   0,    0,    0,    901, 176,  873,  26,   721,  // P-_
    248, 0,   0,   0,  0,   0,    0,   0,   0,    0,    0,    0,   0,    0,    0,    0,    // `-o
    0,   0,   0,   0,  0,   0,    0,   0,   0,    0,    0,    38,  177,  37,   11};        // p-~

// ---- The scores ----
//
// A reading's score is the sum, over the letters it finds, of how much more likely the text is
// with that letter there than with the byte as something else: the letter's share of the ten,
// its context, and what a form of that kind is a sign of on its own.
constexpr double kSmoothing = 0.5;
// A byte from 0x80 up that is not a letter is some other character of the page's code page:
// in Croatian text far rarer than the letters.
constexpr double kHighByteBase = 2.5;
// A longer form with such bytes (a custom table's, or real UTF-8): more specific still.
constexpr double kMultiByteBase = 3.0;
// A form of three ASCII characters or more, such as "&#268;": a reference for that very letter.
constexpr double kMarkupBase = 5.0;
// A single ASCII sign (CROSCII's forms) weighs how often the letter stands in Croatian text in
// that context against how often the sign does; signs are taken as at least this frequent (code
// and markup hold far more of them than translations do), and the whole is taken this much
// less likely again, since a 7-bit text is plain ASCII far more often than CROSCII.
constexpr double kLeastSignShare = 3e-4;
constexpr double kSignCaution = -1.0;
// A byte outside valid UTF-8 weighs against reading the text as UTF-8.
constexpr double kInvalidUtf8 = -3.0;
// So does a byte that the reading's code page holds only as a control character.
constexpr double kControlByte = -3.0;
// The least a form from 0x80 up or of more than one byte counts for, in any context.
constexpr double kLeastFormGain = 0.5;
// How far the letter after a letter may move its gain either way (the counts of the rare
// letters are few).
constexpr double kMostNextLetter = 3.0;
// The residue that makes a text mixed: letters of another reading, each this sure, on bytes the
// best reading leaves; at least two, at least this sum, and at least this share of the best score.
constexpr double kResidueLetter = 2.0;
constexpr double kResidueSum = 6.0;
constexpr double kResidueShare = 0.05;

}  // namespace velmora::detect_model
