// A run over a real temporary tree with the start-up defaults of the window.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/run_controller.h"
#include "scripted_host.h"
#include "support/temp_tree.h"
#include "tables/selection.h"

namespace velmora::testing {

inline constexpr const char* kRule = "------------------------------------";

// The start-up defaults of the window in host and tables, over the folder root.
inline void SetStartupDefaults(ScriptedHost& host, TableState& tables, const std::string& root) {
    const DefaultSelection defaults = SelectDefaultTables(tables, true);
    host.options.old_table_name = "Windows CP-1250";
    host.options.new_table_name = "ISO 8859-2";
    host.options.search_text = defaults.search_text;
    host.options.replace_text = defaults.replace_text;
    host.options.mask = "*.htm";
    host.options.start_folder = root;
}

// An HTML page in Windows-1250 holding Š š Ž ž Č č, and the same page after the default run
// (Windows CP-1250 => ISO 8859-2 with the charset declaration replaced).
inline const std::string kPage1250 =
    "<html><head><meta charset=windows-1250></head>\r\n"
    "<body>\x8A\x9A\x8E\x9E \xC8\xE8</body></html>\r\n";
inline const std::string kPageIso =
    "<html><head><meta charset=ISO-8859-2></head>\r\n"
    "<body>\xA9\xB9\xAE\xBE \xC8\xE8</body></html>\r\n";

// This machine's tuning with `threads` preparing files ahead, in step with the turns or free.
inline RunTuning Ahead(int threads, bool in_step = false) {
    RunTuning tuning = RunTuning::ForThisMachine();
    tuning.prepare_threads = threads;
    tuning.prepare_in_step = in_step;
    return tuning;
}

class RunFixture : public ::testing::Test {
  protected:
    explicit RunFixture(const RunTuning& tuning = RunTuning::ForThisMachine())
        : run(host, tables, tuning) {
        host.controller = &run;
        SetStartupDefaults(host, tables, tree.root());
    }

    void ChooseOld(const std::string& name) {
        SelectOldTable(tables, name, true);
        host.options.old_table_name = name;
    }
    void ChooseNew(const std::string& name) {
        SelectNewTable(tables, name, true);
        host.options.new_table_name = name;
    }

    std::string P(const std::string& relative) const { return tree.Path(relative); }
    std::string ByteRow(const std::string& relative) const {
        return P(relative) + " - " + std::to_string(tree.Read(relative).size()) + " Byte";
    }

    TempTree tree;
    TableState tables;
    ScriptedHost host;
    RunController run;
};

}  // namespace velmora::testing
