// The rows a run writes, put together for the expectations of the tests.
#pragma once

#include <string>
#include <vector>

namespace velmora::cli_test {

inline const std::string kRule(36, '-');

// "", the header rows, the rule, the file rows, the rule, the totals row, the rule, "".
inline std::vector<std::string> RunRows(const std::vector<std::string>& header,
                                        const std::vector<std::string>& files,
                                        const std::string& totals) {
    std::vector<std::string> rows{""};
    rows.insert(rows.end(), header.begin(), header.end());
    rows.push_back(kRule);
    rows.insert(rows.end(), files.begin(), files.end());
    rows.insert(rows.end(), {kRule, totals, kRule, ""});
    return rows;
}

// After the runs of several folders: the rule, the totals of all of them, the rule, "".
inline std::vector<std::string> GrandTotalRows(int runs, const std::string& files_and_bytes) {
    return {kRule, "SVEUKUPNO (mapa: " + std::to_string(runs) + "): " + files_and_bytes, kRule, ""};
}

inline const std::vector<std::string> kDefaultHeader{"Windows CP-1250 => ISO 8859-2",
                                                     "Pronadji: charset=windows-1250",
                                                     "Zamijeni: charset=ISO-8859-2"};

}  // namespace velmora::cli_test
