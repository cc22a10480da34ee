/*
 * Converts text for a run, either piece by piece or as one whole page, with a program that several
 * threads may share. ConvertPieceAt and CountChanges take the program from Get, while
 * ConvertWholeFile takes its page conversion from Page. Both are built on first use under one
 * mutex and then read without it. In pieces, letters are converted first, then declarations are
 * moved, and tags are stripped last.
 */
#include "run/piece_conversion.h"

#include "text/declarations.h"
#include "text/strip_tags.h"

namespace velmora {

LevelProgram::LevelProgram(const CodeTable& from, const CodeTable& to, const ConversionPlan& plan)
    : from_(from), to_(to), plan_(plan) {}

const ConversionProgram& LevelProgram::Get() {
    // Acquire pairs with the release store below, so a thread that sees the pointer also sees the
    // finished program.
    if (const ConversionProgram* program = ready_.load(std::memory_order_acquire))
        return *program;
    std::lock_guard<std::mutex> lock(mutex_);
    // Another thread may have built it during the wait for the lock. If Prepare throws, program_
    // stays empty and the next call tries again.
    if (!program_)
        program_.emplace(ConversionProgram::Prepare(from_, to_, plan_));
    ready_.store(&*program_, std::memory_order_release);
    return *program_;
}

// Needs a page job set beforehand, since page_job_ is dereferenced unchecked.
const PageConversion& LevelProgram::Page() {
    if (const PageConversion* page = page_ready_.load(std::memory_order_acquire))
        return *page;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!page_)
        page_.emplace(PageConversion::Prepare(*page_job_, from_, to_, plan_, declared_name_));
    page_ready_.store(&*page_, std::memory_order_release);
    return *page_;
}

const std::string* LevelProgram::PieceDeclaredName() const {
    // Entry 0 must lie within the plan's range in either direction: 0 to 10 upward or 10 to 0
    // downward passes, 1 to 10 does not.
    const bool visits_header = plan_.Step > 0 ? plan_.FirstEntry <= 0 && plan_.LastEntry >= 0
                                              : plan_.LastEntry <= 0 && plan_.FirstEntry >= 0;
    if (!declared_name_ || declared_name_->empty() || !visits_header)
        return nullptr;
    return &*declared_name_;
}

ChangeCounts LevelProgram::CountChanges(std::string_view piece, bool at_start) {
    ChangeCounts counts = velmora::CountChanges(piece, from_, to_, plan_);
    if (const std::string* name = PieceDeclaredName()) {
        if (!FindDeclarations(piece, at_start).empty()) {
            // Works on a converted copy, so counting leaves the piece unchanged.
            std::string converted = Get().Apply(std::string(piece));
            counts.texts += MoveDeclarations(converted, *name, at_start);
        }
    }
    return counts;
}

std::string_view ConvertPieceAt(std::string& text, const PieceSpan& span, const PieceRecipe& recipe,
                                LevelProgram& program, std::deque<std::string>& own_bytes) {
    std::string_view piece(text.data() + span.offset, span.length);
    if (recipe.convert) {
        std::string converted;
        // On false the new bytes are in converted. A deque keeps earlier strings where they are as
        // it grows, so views already returned stay valid.
        if (!program.Get().ApplyInPlace(text.data() + span.offset, span.length, converted))
            piece = own_bytes.emplace_back(std::move(converted));
        const std::string* name = program.PieceDeclaredName();
        const bool at_start = span.offset == 0;
        if (name != nullptr && !FindDeclarations(piece, at_start).empty()) {
            std::string moved(piece);
            if (MoveDeclarations(moved, *name, at_start) > 0)
                piece = own_bytes.emplace_back(std::move(moved));
        }
    }
    if (recipe.strip_tags)
        piece = own_bytes.emplace_back(StripTags(piece));
    return piece;
}

WholePageResult ConvertWholeFile(std::string_view text, std::string_view file_name,
                                 const PieceRecipe& recipe, LevelProgram& program,
                                 ChangeCounts* counts) {
    WholePageResult result;
    if (recipe.convert)
        result = program.Page().Convert(text, LackingRuleOf(file_name), counts);
    else
        result.text = std::string(text);
    if (result.converted() && recipe.strip_tags)
        result.text = StripTags(result.text);
    return result;
}

}  // namespace velmora
