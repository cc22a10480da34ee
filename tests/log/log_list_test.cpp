// The rules of the log list: which rows delete removes, which rows saving writes and how.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/log_list.h"

namespace velmora {
namespace {

// A list of rows; the rows whose index is in `selected` are selected.
LogList MakeList(const std::vector<std::string>& texts, const std::vector<std::size_t>& selected) {
    LogList list;
    for (const auto& text : texts)
        list.Append(text);
    for (std::size_t index : selected)
        list.SetSelected(index, true);
    return list;
}

std::vector<std::string> Texts(const LogList& list) {
    std::vector<std::string> texts;
    for (const auto& row : list.rows())
        texts.push_back(row.text);
    return texts;
}

const std::vector<std::string> kRows = {
    "Velmora    1.2.2024. 10:00:00",
    "/data/a.htm - 120 Byte",
    "/data/b.htm - (Read-only)",
    "UKUPNO: 2 datoteke = 120 Byte",
};

TEST(LogFileName, AppendsTxtOnlyWhenNoDotAnywhere) {
    struct Case {
        std::string box;
        std::string name;
    } cases[] = {
        {"vlm-log.txt", "vlm-log.txt"},   {"vlm-log", "vlm-log.txt"}, {"", ".txt"},
        {"logs.d/run", "logs.d/run"},  // the only dot is in a directory part
        {"/tmp/x/log", "/tmp/x/log.txt"}, {"log.", "log."},           {".hidden", ".hidden"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogFileName(c.box), c.name) << "box: " << c.box;
}

TEST(LogDelete, RemovesTheSelectedRowsOrAll) {
    struct Case {
        const char* label;
        std::vector<std::size_t> selected;
        bool only_selected;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"only selected removes exactly the selected rows", {0, 2}, true, {kRows[1], kRows[3]}},
        {"without only selected all rows go, even when some are selected", {1}, false, {}},
        {"only selected with nothing selected keeps the rows", {}, true, kRows},
    };
    for (const Case& c : cases) {
        LogList list = MakeList(kRows, c.selected);
        list.Delete(c.only_selected);
        EXPECT_EQ(Texts(list), c.left) << c.label;
        EXPECT_EQ(list.size(), c.left.size()) << c.label;
        EXPECT_EQ(list.SelectedCount(), 0u) << c.label;
    }
}

TEST(LogSaveText, EmptyListWritesNothing) {
    EXPECT_EQ(SaveLogText({}, false, true), "");
    EXPECT_EQ(SaveLogText({}, true, false), "");
}

TEST(LogSaveText, WholeRowsEachFollowedByCrLf) {
    EXPECT_EQ(MakeList(kRows, {}).SaveText(false, true),
              kRows[0] + "\r\n" + kRows[1] + "\r\n" + kRows[2] + "\r\n" + kRows[3] + "\r\n");
}

TEST(LogSaveText, WhichRowsAreWritten) {
    struct Case {
        std::vector<std::size_t> selected;
        bool only_selected;
        std::string expected;
    } cases[] = {
        // chkLog checked: exactly the selected rows, in list order.
        {{3, 1}, true, kRows[1] + "\r\n" + kRows[3] + "\r\n"},
        // Rows selected but chkLog unchecked by hand: all rows.
        {{1}, false, kRows[0] + "\r\n" + kRows[1] + "\r\n" + kRows[2] + "\r\n" + kRows[3] + "\r\n"},
        // chkLog checked but nothing selected: all rows.
        {{}, true, kRows[0] + "\r\n" + kRows[1] + "\r\n" + kRows[2] + "\r\n" + kRows[3] + "\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MakeList(kRows, c.selected).SaveText(c.only_selected, true), c.expected)
            << "only_selected " << c.only_selected << ", " << c.selected.size() << " selected";
    }
}

TEST(LogSaveText, WithoutSizeCutsAtTheFirstSeparator) {
    struct Case {
        std::string row;
        std::string written;
    } cases[] = {
        {"/data/a.htm - 120 Byte", "/data/a.htm"},
        {"/data/a - b.htm - 7 Byte", "/data/a"},  // cut at the first " - "
        {" - starts with it", ""},                // becomes an empty line
        {"no separator-here", "no separator-here"},
        {"a -b", "a -b"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaveLogText(std::vector<LogRow>{{c.row, false}}, false, false),
                  c.written + "\r\n")
            << c.row;
        EXPECT_EQ(SaveLogText(std::vector<LogRow>{{c.row, false}}, false, true), c.row + "\r\n")
            << c.row;
    }
}

TEST(LogSaveText, RowsAreWrittenInWindows1250) {
    // Č š Ž and đ in UTF-8 become their single Windows-1250 bytes.
    EXPECT_EQ(
        SaveLogText(std::vector<LogRow>{{"\xC4\x8C\xC5\xA1\xC5\xBD\xC4\x91", false}}, false, true),
        "\xC8\x9A\x8E\xF0\r\n");
}

TEST(LogList, HoldsAtMostTheRowLimitAndDropsTheOldest) {
    LogList list;
    for (std::size_t i = 0; i < kMaxLogRows + 2; ++i)
        list.Append(std::to_string(i));
    ASSERT_EQ(list.size(), kMaxLogRows);
    EXPECT_EQ(list.rows().front().text, "2");
    EXPECT_EQ(list.rows().back().text, std::to_string(kMaxLogRows + 1));
}

TEST(LogList, StaysRightWhileDroppedRowsAreCleared) {
    // Three times the limit: the dropped rows are cleared from the storage twice on the way.
    LogList list;
    const std::size_t total = 3 * kMaxLogRows + 5;
    for (std::size_t i = 0; i < total; ++i) {
        list.Append(std::to_string(i));
        if (i == 2 * kMaxLogRows)
            list.SetSelected(0, true);  // the oldest row kept at that moment
    }
    ASSERT_EQ(list.size(), kMaxLogRows);
    EXPECT_EQ(list.rows().front().text, std::to_string(total - kMaxLogRows));
    EXPECT_EQ(list.rows().back().text, std::to_string(total - 1));
    // The row selected then has been dropped since; no row is selected now.
    EXPECT_EQ(list.SelectedCount(), 0u);
    list.SetSelected(kMaxLogRows - 1, true);
    EXPECT_EQ(list.SelectedCount(), 1u);
    list.Delete(true);
    ASSERT_EQ(list.size(), kMaxLogRows - 1);
    EXPECT_EQ(list.rows().back().text, std::to_string(total - 2));
}

}  // namespace
}  // namespace velmora
