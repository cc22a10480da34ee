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

// ---- Text written without the diacritics ----
//
// A 7-bit text may be plain ASCII with the diacritics left off (Č as C, š as s, đ as d). There a
// c, s, z or d often stands where Croatian writes the letter: "Sadrzaj", "velicine". Counted from
// the same kind of text (51 catalogues, 987,773 characters): for each of c (with č and ć), s (with
// š), z (with ž) and d (with đ), how often the plain letter and how often one with a diacritic
// stands, and the character before it and after it, a to z (the letters with diacritics folded to
// theirs, either case) or 26 for any other.
constexpr std::string_view kPlainOfMarked = "cszd";
constexpr std::array<std::array<int, 2>, 4> kPlainOrMarked{{
    {10829, 8939},  // c
    {40346, 4274},  // s
    {16404, 3055},  // z
    {23230, 1405},  // d
}};
constexpr std::array<std::array<std::array<int, 27>, 2>, 4> kBeforePlainOrMarked{{
    {{
        {1828, 39,  44, 60,  913, 23, 9,   3,  2643, 1,  251, 38, 20,  525,
         665,  926, 3,  190, 281, 84, 130, 49, 3,    26, 1,   0,  2074},
        {1655, 2,  8, 2,  1091, 0, 1,    2, 1716, 22, 3, 4, 12, 34,
         1031, 42, 0, 45, 64,   0, 2343, 7, 0,    0,  0, 0, 855},
    }},  // c
    {{
        {1520, 68,  69, 305,  2304, 59,  168,  30,  4847, 916, 971, 450, 322,  1623,
         3850, 524, 1,  1403, 231,  538, 2104, 108, 50,   6,   69,  4,   17806},
        {294, 1,  0, 0,   1079, 0, 2,   0, 1059, 17, 5, 10, 0,  15,
         365, 21, 0, 618, 0,    1, 287, 9, 0,    0,  0, 0,  491},
    }},  // s
    {{
        {3021, 14, 0, 19,  1623, 0,  15,  1, 2891, 3,  2, 32, 0,   47,
         1832, 1,  0, 220, 2,    15, 442, 0, 1,    16, 1, 1,  6205},
        {641, 0, 0, 130, 175, 0, 0,   0, 62, 0, 0, 18, 2,  0,
         664, 0, 0, 777, 0,   0, 436, 2, 0,  0, 0, 0,  148},
    }},  // z
    {{
        {2914, 8,  72, 75,  4107, 67, 94,  19, 1048, 34, 8, 185, 27,  1031,
         4269, 41, 0,  483, 25,   94, 374, 19, 17,   9,  2, 195, 8013},
        {394, 0, 0, 4, 813, 0, 0, 0, 32, 0, 0, 0, 0, 0, 145, 0, 1, 5, 0, 0, 2, 0, 0, 0, 0, 9, 0},
    }},  // d
}};
constexpr std::array<std::array<std::array<int, 27>, 2>, 4> kAfterPlainOrMarked{{
    {{
        {1426, 14, 48, 68,  1248, 9,   6,   456, 4274, 56, 322, 84, 20, 6,
         684,  33, 1,  473, 69,   294, 313, 10,  10,   4,  10,  0,  891},
        {1161, 0, 4, 4, 2479, 0, 0,   0,  2363, 74, 965, 59, 0,  962,
         2,    0, 0, 6, 0,    0, 393, 43, 0,    0,  0,   0,  424},
    }},  // c
    {{
        {2653, 32,   272, 25,  2958, 75,   71,   425, 1943, 274, 5198, 1705, 462, 1032,
         667,  2511, 8,   207, 231,  9055, 1470, 868, 18,   4,   88,   2,    8092},
        {461, 0,  73, 0, 799, 0,   0,  0,  843, 0, 977, 5, 10, 219,
         13,  29, 0,  8, 0,   684, 20, 56, 0,   0, 0,   0, 77},
    }},  // s
    {{
        {5931, 379, 0, 146, 413, 0, 127, 10,  2236, 2, 2, 510, 433, 2515,
         906,  0,   0, 339, 4,   1, 314, 789, 8,    0, 2, 1,   1336},
        {841, 10, 0, 58, 918, 0, 0,   0, 828, 22, 0, 0, 2, 240,
         1,   0,  0, 2,  0,   0, 105, 0, 0,   0,  0, 0, 28},
    }},  // z
    {{
        {6110, 585, 62, 75,   2012, 29, 256, 22,  2429, 241, 99, 235, 195, 2220,
         2344, 34,  0,  1639, 305,  39, 690, 357, 15,   18,  20, 149, 3050},
        {300, 0, 0, 4, 642, 0, 0, 0, 94, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 365, 0, 0, 0, 0, 0, 0},
    }},  // d
}};

// The same for the character before and the one after together, where they stand together at
// least 20 times (" " for any character but a letter). Elsewhere the two counts above are taken
// as if the two neighbours were apart.
struct PlainOrMarkedAt {
    char group;  // c, s, z or d
    char before;
    char after;
    int plain;
    int marked;
};
constexpr std::array<PlainOrMarkedAt, 375> kPlainOrMarkedAt{{
    {'c', 'a', 'a', 81, 336},   {'c', 'a', 'e', 94, 231},  {'c', 'a', 'h', 53, 0},
    {'c', 'a', 'i', 1281, 522}, {'c', 'a', 'k', 113, 209}, {'c', 'a', 'n', 0, 83},
    {'c', 'a', 't', 26, 0},     {'c', 'a', 'u', 8, 154},   {'c', 'a', ' ', 118, 117},
    {'c', 'd', 'i', 22, 0},     {'c', 'e', 'a', 55, 299},  {'c', 'e', 'e', 32, 277},
    {'c', 'e', 'h', 61, 0},     {'c', 'e', 'i', 409, 211}, {'c', 'e', 'k', 25, 31},
    {'c', 'e', 'n', 0, 83},     {'c', 'e', 'o', 24, 1},    {'c', 'e', 't', 155, 0},
    {'c', 'e', 'u', 33, 37},    {'c', 'e', ' ', 90, 145},  {'c', 'i', 'a', 837, 159},
    {'c', 'i', 'e', 574, 128},  {'c', 'i', 'i', 910, 541}, {'c', 'i', 'k', 13, 569},
    {'c', 'i', 'n', 3, 287},    {'c', 'i', 'o', 63, 0},    {'c', 'i', 'r', 25, 0},
    {'c', 'i', 'u', 119, 9},    {'c', 'i', ' ', 55, 19},   {'c', 'k', 'i', 231, 3},
    {'c', 'l', ' ', 22, 0},     {'c', 'n', 'a', 44, 20},   {'c', 'n', 'e', 84, 5},
    {'c', 'n', 'h', 22, 0},     {'c', 'n', 'i', 144, 3},   {'c', 'n', 'o', 63, 0},
    {'c', 'n', 'u', 101, 2},    {'c', 'n', ' ', 34, 2},    {'c', 'o', 'a', 86, 26},
    {'c', 'o', 'e', 254, 342},  {'c', 'o', 'i', 75, 194},  {'c', 'o', 'j', 8, 19},
    {'c', 'o', 'k', 160, 112},  {'c', 'o', 'n', 0, 253},   {'c', 'o', 'u', 8, 32},
    {'c', 'o', ' ', 34, 49},    {'c', 'p', 'a', 39, 16},   {'c', 'p', 'e', 16, 20},
    {'c', 'p', 'i', 780, 4},    {'c', 'p', ' ', 56, 0},    {'c', 'r', 'e', 49, 5},
    {'c', 'r', 'i', 19, 2},     {'c', 'r', 'k', 0, 34},    {'c', 'r', ' ', 83, 2},
    {'c', 's', 'a', 44, 6},     {'c', 's', 'e', 5, 21},    {'c', 's', 'h', 25, 0},
    {'c', 's', 'i', 47, 3},     {'c', 's', 'r', 123, 0},   {'c', 's', 'u', 1, 20},
    {'c', 't', 'h', 29, 0},     {'c', 't', ' ', 24, 0},    {'c', 'u', 'a', 11, 222},
    {'c', 'u', 'e', 2, 1042},   {'c', 'u', 'h', 43, 0},    {'c', 'u', 'i', 50, 557},
    {'c', 'u', 'j', 0, 54},     {'c', 'u', 'n', 0, 254},   {'c', 'u', 'u', 0, 111},
    {'c', 'u', ' ', 3, 90},     {'c', 'v', 'i', 23, 0},    {'c', ' ', 'a', 180, 50},
    {'c', ' ', 'c', 24, 0},     {'c', ' ', 'd', 44, 0},    {'c', ' ', 'e', 104, 381},
    {'c', ' ', 'h', 178, 0},    {'c', ' ', 'i', 265, 323}, {'c', ' ', 'j', 38, 0},
    {'c', ' ', 'l', 35, 38},    {'c', ' ', 'o', 478, 0},   {'c', ' ', 'r', 247, 6},
    {'c', ' ', 's', 30, 0},     {'c', ' ', 't', 68, 0},    {'c', ' ', 'u', 23, 26},
    {'c', ' ', 'v', 3, 31},     {'c', ' ', ' ', 299, 0},   {'s', 'a', 'a', 52, 73},
    {'s', 'a', 'c', 27, 17},    {'s', 'a', 'e', 117, 23},  {'s', 'a', 'h', 90, 0},
    {'s', 'a', 'i', 76, 21},    {'s', 'a', 'k', 112, 69},  {'s', 'a', 'l', 252, 0},
    {'s', 'a', 'n', 104, 37},   {'s', 'a', 'o', 17, 4},    {'s', 'a', 'p', 184, 0},
    {'s', 'a', 's', 40, 0},     {'s', 'a', 't', 346, 31},  {'s', 'a', 'u', 15, 8},
    {'s', 'a', ' ', 64, 7},     {'s', 'b', ' ', 30, 0},    {'s', 'c', ' ', 47, 0},
    {'s', 'd', 'k', 192, 0},    {'s', 'd', 't', 48, 0},    {'s', 'd', ' ', 39, 0},
    {'s', 'e', 'a', 140, 84},   {'s', 'e', 'c', 50, 15},   {'s', 'e', 'e', 132, 32},
    {'s', 'e', 'i', 136, 18},   {'s', 'e', 'k', 373, 746}, {'s', 'e', 'n', 193, 91},
    {'s', 'e', 'o', 38, 0},     {'s', 'e', 'p', 57, 0},    {'s', 'e', 's', 95, 0},
    {'s', 'e', 't', 566, 85},   {'s', 'e', 'u', 124, 1},   {'s', 'e', ' ', 356, 7},
    {'s', 'f', 'k', 27, 0},     {'s', 'g', 't', 32, 0},    {'s', 'g', ' ', 115, 0},
    {'s', 'i', 'a', 620, 64},   {'s', 'i', 'c', 101, 14},  {'s', 'i', 'e', 42, 593},
    {'s', 'i', 'i', 272, 44},   {'s', 'i', 'k', 230, 10},  {'s', 'i', 'l', 71, 1},
    {'s', 'i', 'm', 71, 0},     {'s', 'i', 'n', 414, 39},  {'s', 'i', 'o', 125, 3},
    {'s', 'i', 'p', 781, 0},    {'s', 'i', 's', 25, 0},    {'s', 'i', 't', 1415, 262},
    {'s', 'i', 'u', 186, 5},    {'s', 'i', ' ', 481, 24},  {'s', 'j', 'k', 776, 0},
    {'s', 'j', 't', 130, 0},    {'s', 'k', 'a', 74, 0},    {'s', 'k', 'e', 130, 0},
    {'s', 'k', 'i', 90, 5},     {'s', 'k', 'p', 33, 0},    {'s', 'k', 't', 411, 0},
    {'s', 'k', 'u', 23, 0},     {'s', 'k', 'v', 20, 0},    {'s', 'k', ' ', 146, 0},
    {'s', 'l', 'k', 285, 8},    {'s', 'l', ' ', 113, 0},   {'s', 'm', 'g', 61, 0},
    {'s', 'm', 'k', 185, 0},    {'s', 'm', ' ', 55, 0},    {'s', 'n', 'e', 25, 0},
    {'s', 'n', 'f', 66, 0},     {'s', 'n', 'k', 1132, 9},  {'s', 'n', 'l', 86, 0},
    {'s', 'n', 't', 167, 4},    {'s', 'n', ' ', 79, 0},    {'s', 'o', 'a', 130, 43},
    {'s', 'o', 'c', 0, 21},     {'s', 'o', 'e', 109, 21},  {'s', 'o', 'h', 42, 0},
    {'s', 'o', 'i', 204, 126},  {'s', 'o', 'j', 42, 0},    {'s', 'o', 'k', 23, 41},
    {'s', 'o', 'l', 292, 2},    {'s', 'o', 'n', 195, 5},   {'s', 'o', 'o', 103, 0},
    {'s', 'o', 'r', 20, 0},     {'s', 'o', 't', 2476, 67}, {'s', 'o', 'u', 44, 0},
    {'s', 'o', 'v', 28, 0},     {'s', 'o', ' ', 114, 39},  {'s', 'p', 'e', 24, 0},
    {'s', 'p', 'i', 10, 21},    {'s', 'p', 'k', 250, 0},   {'s', 'p', 'o', 20, 0},
    {'s', 'p', 't', 61, 0},     {'s', 'p', ' ', 136, 0},   {'s', 'r', 'a', 32, 80},
    {'s', 'r', 'e', 111, 102},  {'s', 'r', 'i', 165, 339}, {'s', 'r', 'k', 466, 50},
    {'s', 'r', 'n', 11, 46},    {'s', 'r', 't', 459, 0},   {'s', 'r', ' ', 116, 0},
    {'s', 's', ' ', 125, 0},    {'s', 't', 'k', 409, 0},   {'s', 't', ' ', 86, 0},
    {'s', 'u', 'a', 31, 89},    {'s', 'u', 'b', 22, 0},    {'s', 'u', 'e', 63, 6},
    {'s', 'u', 'i', 28, 9},     {'s', 'u', 'k', 320, 20},  {'s', 'u', 'l', 50, 1},
    {'s', 'u', 'm', 32, 0},     {'s', 'u', 'n', 26, 1},    {'s', 'u', 'o', 32, 0},
    {'s', 'u', 'p', 761, 0},    {'s', 'u', 't', 470, 158}, {'s', 'u', 'u', 20, 0},
    {'s', 'u', ' ', 186, 0},    {'s', 'v', 'k', 101, 0},   {'s', 'w', ' ', 44, 0},
    {'s', 'y', 't', 35, 0},     {'s', 'y', ' ', 21, 0},    {'s', ' ', 'a', 1529, 20},
    {'s', ' ', 'c', 52, 0},     {'s', ' ', 'e', 2138, 13}, {'s', ' ', 'h', 221, 0},
    {'s', ' ', 'i', 899, 252},  {'s', ' ', 'j', 204, 0},   {'s', ' ', 'k', 303, 21},
    {'s', ' ', 'l', 909, 1},    {'s', ' ', 'm', 324, 6},   {'s', ' ', 'n', 78, 0},
    {'s', ' ', 'o', 274, 4},    {'s', ' ', 'p', 666, 27},  {'s', ' ', 'r', 164, 8},
    {'s', ' ', 's', 20, 0},     {'s', ' ', 't', 2386, 77}, {'s', ' ', 'u', 1019, 6},
    {'s', ' ', 'v', 795, 56},   {'s', ' ', 'y', 67, 0},    {'s', ' ', ' ', 5727, 0},
    {'z', 'a', 'a', 532, 9},    {'z', 'a', 'd', 48, 2},    {'z', 'a', 'e', 87, 277},
    {'z', 'a', 'i', 723, 286},  {'z', 'a', 'l', 89, 0},    {'z', 'a', 'm', 213, 2},
    {'z', 'a', 'n', 432, 20},   {'z', 'a', 'o', 25, 0},    {'z', 'a', 'r', 20, 0},
    {'z', 'a', 'u', 208, 36},   {'z', 'a', 'v', 63, 0},    {'z', 'a', ' ', 547, 9},
    {'z', 'd', 'a', 4, 44},     {'z', 'd', 'i', 2, 79},    {'z', 'e', 'a', 115, 28},
    {'z', 'e', 'e', 87, 27},    {'z', 'e', 'i', 739, 53},  {'z', 'e', 'n', 284, 39},
    {'z', 'e', 'o', 66, 0},     {'z', 'e', 'u', 79, 4},    {'z', 'e', ' ', 233, 11},
    {'z', 'i', 'a', 231, 6},    {'z', 'i', 'b', 282, 0},   {'z', 'i', 'd', 61, 0},
    {'z', 'i', 'e', 107, 34},   {'z', 'i', 'g', 90, 0},    {'z', 'i', 'i', 125, 18},
    {'z', 'i', 'l', 414, 0},    {'z', 'i', 'm', 190, 0},   {'z', 'i', 'n', 59, 2},
    {'z', 'i', 'o', 110, 0},    {'z', 'i', 'r', 305, 0},   {'z', 'i', 'v', 536, 0},
    {'z', 'i', ' ', 362, 0},    {'z', 'l', 'i', 6, 18},    {'z', 'n', 'i', 28, 0},
    {'z', 'o', 'a', 121, 113},  {'z', 'o', 'd', 1, 46},    {'z', 'o', 'e', 41, 455},
    {'z', 'o', 'i', 273, 26},   {'z', 'o', 'n', 756, 0},   {'z', 'o', 'o', 532, 0},
    {'z', 'o', 'v', 75, 0},     {'z', 'o', ' ', 29, 2},    {'z', 'r', 'a', 40, 595},
    {'z', 'r', 'e', 1, 22},     {'z', 'r', 'i', 166, 160}, {'z', 'u', 'a', 14, 35},
    {'z', 'u', 'b', 27, 10},    {'z', 'u', 'd', 21, 0},    {'z', 'u', 'e', 39, 41},
    {'z', 'u', 'i', 134, 159},  {'z', 'u', 'n', 0, 179},   {'z', 'u', 'o', 126, 0},
    {'z', 'u', ' ', 53, 2},     {'z', ' ', 'a', 4858, 9},  {'z', ' ', 'b', 54, 0},
    {'z', ' ', 'e', 48, 56},    {'z', ' ', 'i', 11, 29},   {'z', ' ', 'n', 967, 0},
    {'z', ' ', 'o', 34, 0},     {'z', ' ', 'u', 10, 50},   {'z', ' ', 'v', 113, 0},
    {'z', ' ', ' ', 66, 2},     {'d', 'a', 'a', 776, 80},  {'d', 'a', 'd', 40, 0},
    {'d', 'a', 'e', 102, 275},  {'d', 'a', 'g', 26, 0},    {'d', 'a', 'i', 246, 26},
    {'d', 'a', 'n', 480, 0},    {'d', 'a', 'o', 120, 0},   {'d', 'a', 'r', 641, 0},
    {'d', 'a', 's', 30, 0},     {'d', 'a', 'u', 41, 13},   {'d', 'a', 'z', 25, 0},
    {'d', 'a', ' ', 326, 0},    {'d', 'c', ' ', 30, 0},    {'d', 'd', 'r', 28, 0},
    {'d', 'e', 'a', 601, 192},  {'d', 'e', 'b', 475, 0},   {'d', 'e', 'c', 25, 0},
    {'d', 'e', 'e', 409, 209},  {'d', 'e', 'i', 473, 66},  {'d', 'e', 'k', 51, 0},
    {'d', 'e', 'l', 62, 0},     {'d', 'e', 'm', 105, 0},   {'d', 'e', 'n', 1148, 0},
    {'d', 'e', 'o', 239, 0},    {'d', 'e', 's', 70, 0},    {'d', 'e', 'u', 85, 346},
    {'d', 'e', ' ', 328, 0},    {'d', 'f', 'a', 24, 0},    {'d', 'f', ' ', 32, 0},
    {'d', 'g', 'j', 28, 0},     {'d', 'g', 'k', 47, 0},    {'d', 'i', 'a', 77, 1},
    {'d', 'i', 'e', 131, 30},   {'d', 'i', 'g', 106, 0},   {'d', 'i', 'i', 28, 1},
    {'d', 'i', 'l', 74, 0},     {'d', 'i', 'o', 21, 0},    {'d', 'i', 'r', 29, 0},
    {'d', 'i', 'z', 45, 0},     {'d', 'i', ' ', 444, 0},   {'d', 'j', 'z', 20, 0},
    {'d', 'l', ' ', 134, 0},    {'d', 'n', 'a', 388, 0},   {'d', 'n', 'e', 118, 0},
    {'d', 'n', 'i', 130, 0},    {'d', 'n', 'o', 107, 0},   {'d', 'n', 's', 78, 0},
    {'d', 'n', 'u', 21, 0},     {'d', 'n', ' ', 149, 0},   {'d', 'o', 'a', 1033, 27},
    {'d', 'o', 'b', 87, 0},     {'d', 'o', 'c', 24, 0},    {'d', 'o', 'e', 279, 113},
    {'d', 'o', 'g', 108, 0},    {'d', 'o', 'i', 378, 0},   {'d', 'o', 'j', 82, 0},
    {'d', 'o', 'l', 55, 0},     {'d', 'o', 'm', 52, 0},    {'d', 'o', 'n', 257, 0},
    {'d', 'o', 'o', 123, 0},    {'d', 'o', 'r', 692, 0},   {'d', 'o', 's', 31, 0},
    {'d', 'o', 'u', 211, 5},    {'d', 'o', 'v', 83, 0},    {'d', 'o', ' ', 725, 0},
    {'d', 'r', 'e', 24, 4},     {'d', 'r', 'i', 21, 0},    {'d', 'r', 'n', 219, 0},
    {'d', 'r', 's', 58, 0},     {'d', 'r', ' ', 87, 0},    {'d', 't', 'o', 33, 0},
    {'d', 't', ' ', 26, 0},     {'d', 'u', 'a', 174, 0},   {'d', 'u', 'e', 59, 1},
    {'d', 'u', 'i', 40, 1},     {'d', 'u', 'u', 34, 0},    {'d', 'u', 'z', 23, 0},
    {'d', 'z', 'a', 95, 0},     {'d', 'z', 'v', 51, 0},    {'d', ' ', 'a', 2885, 0},
    {'d', ' ', 'e', 846, 0},    {'d', ' ', 'i', 1019, 0},  {'d', ' ', 'j', 71, 0},
    {'d', ' ', 'n', 95, 0},     {'d', ' ', 'o', 1647, 0},  {'d', ' ', 'r', 223, 0},
    {'d', ' ', 'u', 280, 0},    {'d', ' ', 'v', 190, 0},   {'d', ' ', ' ', 664, 0},
}};

// How many counts of the two neighbours apart a context's own counts are drawn towards.
constexpr double kMarkedPull = 2.0;
// How far the odds of one plain letter being one without its diacritic may go either way, with
// the neighbours taken apart.
constexpr double kMostMarkedOdds = 5.0;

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
// and markup hold far more of them than translations do), and the whole is moved by this much.
// That a 7-bit text is plain ASCII far more often than CROSCII is weighed by what its plain
// letters say for a text without diacritics, against the readings whose letters are all signs.
constexpr double kLeastSignShare = 3e-4;
constexpr double kSignCaution = 0.5;
// A byte outside valid UTF-8 weighs against reading the text as UTF-8.
constexpr double kInvalidUtf8 = -3.0;
// So does a byte that the reading's code page holds only as a control character.
constexpr double kControlByte = -3.0;
// The least a form from 0x80 up or of more than one byte counts for, in any context.
constexpr double kLeastFormGain = 0.5;
// How far the letter after a letter may move its gain either way (the counts of the rare
// letters are few).
constexpr double kMostNextLetter = 3.0;
// What the plain letters of a 7-bit text say against its letters written as ASCII signs weighs
// at most this much for each such letter: a page of English with one Croatian word in CROSCII
// ("Po~etak") has plenty of plain c, s, z and d that say nothing of Croatian.
constexpr double kMostWithoutDiacriticsPerSign = 5.0;
// A reference to another letter than the form's (the symbolic table's &#232; is č there, è
// in any other page) is taken off this much: a letter there only in a Croatian context.
constexpr double kNamedLetterCost = 3.0;
// The page's own declaration of its encoding, for the readings of the tables it names.
constexpr double kDeclaredPrior = 1.5;
// The residue that makes a text mixed: letters of another reading, each this sure, on bytes the
// best reading leaves; at least two, at least this sum, and at least this share of the best score.
constexpr double kResidueLetter = 2.0;
constexpr double kResidueSum = 6.0;
constexpr double kResidueShare = 0.05;

}  // namespace velmora::detect_model
