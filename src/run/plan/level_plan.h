// The level's plan: what every file of a level is converted with, made once at the level's start
// from the options read then and the run's working tables, so that a table chosen at a pause
// takes effect at the next folder. It holds the conversion plan, the level's copy of both tables
// (entry 0 the search and the replacement text), the conversion program made from them with its
// whole-page job, a check run's look for misread bytes, and the table check's detector. It shows
// nothing and reads no options of its own.
//
// A level that takes each file's own table holds the programs of the tables its files are found
// in (OwnTablePrograms) instead: the table check is off, the plan is checked for each table when
// its first file comes, and the program of the file at hand (program()) is the one its turn chose
// (TakeOwn), the one that keeps the bytes until then.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "run/own_table.h"
#include "run/piece_conversion.h"
#include "run/run_options.h"
#include "run/table_check.h"
#include "tables/code_table.h"
#include "text/conversion_plan.h"
#include "text/detect.h"
#include "text/page_job.h"

namespace velmora {

class LevelPlan {
  public:
    // The plan for these options; sets entry 0 of both working tables (SetSearchEntries), which
    // the level then copies.
    LevelPlan(const RunOptions& options, TableState& tables, const RunSettings& settings);
    LevelPlan(const LevelPlan&) = delete;
    LevelPlan& operator=(const LevelPlan&) = delete;

    const ConversionPlan& plan() const { return plan_; }
    // Shared with the threads that prepare the level's files ahead; it outlives them. In a level
    // that takes each file's own table: the program of the file at hand.
    LevelProgram& program() { return *program_; }
    bool converts_pages() const { return program_->converts_pages(); }
    const CodeTable& to() const { return to_; }

    // A level that takes each file's own table: its programs, and the file at hand's table, as
    // its turn chose it (TakeOwn): the file is converted with program, and a check run looks
    // for the bytes the pass from that table would leave misread.
    bool takes_own_table() const { return own_ != nullptr; }
    OwnTablePrograms& own_programs() { return own_->programs; }
    const OwnTableJob& own_job() const { return own_->programs.job(); }
    const OwnTableChoice& own_choice() const { return own_->choice; }
    void TakeOwn(const OwnTableChoice& choice, LevelProgram& program);
    // The stream of the file at hand chose its table (TakeOwn since the last call).
    bool OwnTableTaken() {
        const bool taken = own_->taken;
        own_->taken = false;
        return taken;
    }

    // The plan check, at the level's first piece that converts (or at its start where it may
    // convert): the message of a pair of tables that does not fit the plan, or nothing.
    std::optional<std::string> Check();
    bool checked() const { return checked_; }
    // What a piece gets from these options: it converts only once the plan is checked.
    PieceRecipe RecipeOf(const RunOptions& options) const;

    // A check run's look for the bytes the ten-letter pass would leave misread (between two code
    // pages), and what it finds in a file's text before the pass.
    bool checks_misread() const { return misread_check_.has_value(); }
    MisreadBytes CountMisread(std::string_view text) const;

    // The table check, with these options: the detector that tells the tables apart, where the
    // run checks each file's letters against the old table and these options convert them into
    // another; else none. The detector is made at its first use.
    const TableDetector* TableCheck(const RunOptions& options);
    // That detector, whether the table check is on or not (a level that takes each file's own
    // table chooses with it).
    const TableDetector& Detector();
    // The job the table check judges with these options: the pair of tables, whole pages or
    // letters.
    TableCheckJob CheckJob(const RunOptions& options) const {
        return {options.old_table_name, options.new_table_name, converts_pages()};
    }

  private:
    struct OwnLevel {
        OwnLevel(OwnTablePrograms::Level level, const CodeTable& to, const CustomTables& custom)
            : programs(std::move(level), to, custom) {}
        OwnTablePrograms programs;
        OwnTableChoice choice;
        bool taken = false;
    };

    TableState& tables_;
    const bool table_check_;
    const bool dry_run_;
    ConversionPlan plan_;
    CodeTable from_;
    CodeTable to_;
    // Prepared from plan_, from_ and to_ at the level's first converting piece.
    std::optional<LevelProgram> level_program_;
    // A level that takes each file's own table; on the heap, so that a level's frame stays small
    // however deep the walk goes.
    std::unique_ptr<OwnLevel> own_;
    // level_program_, or the program of the file at hand's own table.
    LevelProgram* program_ = nullptr;
    std::optional<MisreadCheck> misread_check_;
    // The tables the table check tells apart: the old selector's tables, the built-in ones, then
    // those of the table file.
    std::optional<TableDetector> detector_;
    bool checked_ = false;
};

}  // namespace velmora
