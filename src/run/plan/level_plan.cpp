#include "run/plan/level_plan.h"

#include <vector>

#include "tables/selection.h"

namespace velmora {

LevelPlan::LevelPlan(const RunOptions& options, TableState& tables, const RunSettings& settings)
    : tables_(tables), table_check_(settings.table_check), dry_run_(settings.dry_run) {
    PlanInputs inputs;
    inputs.old_table_name = options.old_table_name;
    inputs.convert_letters = options.convert_letters;
    inputs.search_replace = options.search_replace;
    inputs.case_sensitive = options.case_sensitive;
    inputs.custom_name1 = tables.custom.name1;
    inputs.custom_name2 = tables.custom.name2;
    inputs.custom_count = tables.custom.count;
    inputs.custom_loaded = tables.custom.loaded;
    plan_ = ComputeConversionPlan(inputs);

    SetSearchEntries(tables, options.search_box_shown ? options.search_text : std::string(),
                     options.replace_text);
    from_ = tables.from_table;
    to_ = tables.to_table;
    level_program_.emplace(from_, to_, plan_);
    program_ = &*level_program_;
    if (TakesOwnTable(options.old_table_name) && options.convert_letters) {
        // Each table's program is checked against the new table when its first file comes;
        // until a file's table is chosen, the level's program keeps the bytes.
        own_ = std::make_unique<OwnLevel>(
            OwnTablePrograms::Level{inputs, from_[0], options.new_table_name, options.whole_page},
            to_, tables.custom);
        program_ = &own_->programs.Keeping();
        checked_ = true;
        return;
    }
    // A pair with "Pravi UTF-8" on one side converts whole pages, when the level converts its
    // letters, and so does a pair of two code pages in the whole-page mode; every other pair
    // keeps the ten-letter pass.
    program_->SetPageJob(
        options.convert_letters
            ? PageJobOf(options.old_table_name, options.new_table_name, options.whole_page)
            : std::nullopt);
    // A check run of the ten-letter pass between two code pages looks for the bytes it would
    // leave misread.
    if (settings.dry_run && options.convert_letters && !program_->converts_pages())
        misread_check_ =
            MisreadCheck::Prepare(options.old_table_name, options.new_table_name, from_, plan_);
}

void LevelPlan::TakeOwn(const OwnTableChoice& choice, LevelProgram& program) {
    program_ = &program;
    own_->choice = choice;
    own_->taken = true;
    misread_check_.reset();
    if (dry_run_) {
        if (const MisreadCheck* misread = own_->programs.MisreadFor(choice))
            misread_check_ = *misread;
    }
}

std::optional<std::string> LevelPlan::Check() {
    checked_ = true;
    if (own_)
        return std::nullopt;  // each table's pair is checked at its first file
    return CheckConversionPlan(plan_, from_, to_);
}

PieceRecipe LevelPlan::RecipeOf(const RunOptions& options) const {
    PieceRecipe recipe;
    recipe.convert = (options.convert_letters || options.search_replace) && checked_;
    recipe.strip_tags = options.strip_tags;
    return recipe;
}

MisreadBytes LevelPlan::CountMisread(std::string_view text) const {
    return misread_check_ ? misread_check_->Count(text) : MisreadBytes{};
}

const TableDetector* LevelPlan::TableCheck(const RunOptions& options) {
    if (!table_check_ || !options.convert_letters || own_ ||
        options.old_table_name == options.new_table_name)
        return nullptr;
    return &Detector();
}

const TableDetector& LevelPlan::Detector() {
    if (!detector_) {
        const CustomTables& custom = tables_.custom;
        std::vector<std::string> names = OldSelectorNames();
        for (const std::string* name : {&custom.name1, &custom.name2}) {
            if (custom.loaded && !name->empty())
                names.push_back(*name);
        }
        detector_.emplace(DetectionCandidates(names, custom));
    }
    return *detector_;
}

}  // namespace velmora
