// What a run does to one piece of a file's text, the same wherever the file is converted.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "tables/code_table.h"
#include "text/conversion_plan.h"
#include "text/convert_text.h"
#include "text/convert_text_fast.h"
#include "text/page_job.h"
#include "text/pieces.h"
#include "text/whole_page.h"

namespace velmora {

// The work on a piece, from the options in force when it is converted.
struct PieceRecipe {
    bool convert = false;     // letters and/or the search text, by the level's plan
    bool strip_tags = false;  // chkTag checked
    bool operator==(const PieceRecipe&) const = default;
};

// The conversion program of a level, from the level's copy of the working tables and its plan,
// which stay as they are for the whole level. It is prepared at the first piece that converts,
// by the level or by a thread that prepares its files ahead, whichever comes first, and serves
// both from then on; a level that converts nothing prepares nothing.
class LevelProgram {
  public:
    // The tables and the plan are the level's and outlive this.
    LevelProgram(const CodeTable& from, const CodeTable& to, const ConversionPlan& plan);
    LevelProgram(const LevelProgram&) = delete;
    LevelProgram& operator=(const LevelProgram&) = delete;

    // The program. Throws what ConvertText throws for the tables and the plan, at every call
    // until one prepares it, just as each piece's ConvertText would.
    const ConversionProgram& Get();
    // What the program would replace in the piece (for a check run), the declarations it would
    // move among the texts. Throws what Get throws.
    ChangeCounts CountChanges(std::string_view piece, bool at_start = true);

    // The level's whole-page job (text/page_job.h), set before its first piece; with one, each
    // file is converted whole by Page() instead of piece by piece.
    void SetPageJob(const std::optional<PageJob>& job) { page_job_ = job; }
    // The name the declarations of the page's encoding move to (text/declarations.h), set
    // before the first piece, where the plan visits entry 0 (search and replace on): in a whole
    // page after its conversion and its search text, in each piece after its conversion.
    // Without one, whole pages into UTF-8 move them to "UTF-8" and pieces leave them.
    void SetDeclaredName(std::optional<std::string> name) { declared_name_ = std::move(name); }
    // The name the declarations of each piece move to, or null.
    const std::string* PieceDeclaredName() const;
    bool converts_pages() const { return page_job_.has_value(); }
    // The whole-page conversion, prepared at its first use as Get prepares the program. Throws
    // what PageConversion::Prepare throws, at every call until one prepares it.
    const PageConversion& Page();

  private:
    const CodeTable& from_;
    const CodeTable& to_;
    const ConversionPlan& plan_;
    std::mutex mutex_;  // held while the program is prepared
    std::optional<ConversionProgram> program_;
    std::atomic<const ConversionProgram*> ready_{nullptr};  // set once program_ holds it
    std::optional<PageJob> page_job_;
    std::optional<std::string> declared_name_;
    std::optional<PageConversion> page_;                      // under mutex_
    std::atomic<const PageConversion*> page_ready_{nullptr};  // set once page_ holds it
};

// The new bytes of the piece at span in text. They stay in the text where the conversion keeps
// their length; otherwise (a declaration moved too) they get bytes of their own, kept in
// own_bytes. Throws what ConvertText throws.
std::string_view ConvertPieceAt(std::string& text, const PieceSpan& span, const PieceRecipe& recipe,
                                LevelProgram& program, std::deque<std::string>& own_bytes);

// A whole file's text as one page, for a level that converts pages: converted when the recipe
// converts, then stripped of its tags when it strips them; or the refusal, for the file to stay
// as it was. The lacking characters follow the file's name (LackingRuleOf). With counts, what
// the conversion changes. Throws what LevelProgram::Page throws.
WholePageResult ConvertWholeFile(std::string_view text, std::string_view file_name,
                                 const PieceRecipe& recipe, LevelProgram& program,
                                 ChangeCounts* counts);

}  // namespace velmora
