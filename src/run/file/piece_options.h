// The options a level's files are converted with, read from the host before each piece as the
// window shows them at that moment, and what each piece gets from them; the plan check at the
// level's first piece that converts.
#pragma once

#include <optional>

#include "run/piece_conversion.h"
#include "run/plan/level_plan.h"
#include "run/report/run_report.h"
#include "run/run_host.h"
#include "run/run_options.h"

namespace velmora {

class PieceOptions {
  public:
    // first: the options the level was planned with.
    PieceOptions(RunHost& host, RunReport& report, LevelPlan& plan, const RunOptions& first)
        : host_(host), report_(report), plan_(plan), last_(first) {}

    // The plan check: a refused pair shows its message once and stops the run, which then ends
    // with its totals. False when refused.
    bool Accept();
    // The options read now, and what the piece gets from them; nothing when the user does not
    // accept the level's plan (the level ends).
    std::optional<PieceRecipe> Read();
    // As the level last read them.
    const RunOptions& last() const { return last_; }
    PieceRecipe LastRecipe() const { return plan_.RecipeOf(last_); }

  private:
    RunHost& host_;
    RunReport& report_;
    LevelPlan& plan_;
    RunOptions last_;
};

}  // namespace velmora
