#include "run/file/whole_file.h"

#include <utility>

#include "run/walker_texts.h"
#include "text/pieces.h"

namespace velmora {
namespace {

// The one piece of a whole page as the stretches of its write: nothing for an empty page.
std::vector<std::string_view> PageStretches(const std::vector<std::string_view>& pieces) {
    std::vector<std::string_view> stretches;
    for (const std::string_view piece : pieces) {
        if (!piece.empty())
            stretches.push_back(piece);
    }
    return stretches;
}

bool SameBytes(const std::vector<std::string_view>& stretches, std::string_view bytes) {
    for (const std::string_view stretch : stretches) {
        if (bytes.substr(0, stretch.size()) != stretch)
            return false;
        bytes.remove_prefix(stretch.size());
    }
    return bytes.empty();
}

}  // namespace

Next WholeFile::Run(std::string& text, const FileIdentity& identity, UniqueFd read_file,
                    PreparedFile* prepared, bool make_writable) {
    if (finish_.NotInOldTable(text, prepared)) {
        parts_.Drop(prepared);
        return Next::kNextName;
    }
    if (parts_.plan.takes_own_table()) {
        program_ = finish_.OwnTable(text, prepared);
        if (program_ == nullptr)
            return Next::kNextName;  // nothing of it was written ahead
    }
    // A level that converts pages takes each file whole, as one piece.
    const bool whole_page = program_->converts_pages();
    const std::optional<std::vector<PieceSpan>> spans =
        whole_page ? std::vector<PieceSpan>{{0, text.size()}}
                   : SplitPieceSpans(text, [this] { return parts_.report.Pause(); });
    if (!spans)
        return Next::kEndLevel;  // stopped while cutting; the file stays as it was

    ConvertedFile bytes;
    bytes.identity = identity;
    bytes.misread = parts_.plan.CountMisread(text);
    bytes.mark = parts_.counters.Mark();
    std::vector<std::string_view> pieces;
    std::deque<std::string> own_bytes;
    if (const std::optional<Next> end = ConvertPieces(text, *spans, bytes, pieces, own_bytes))
        return *end;
    if (text.size() > kLargeFileBytes)
        parts_.report.ShowProgressNow();
    const std::vector<std::string_view> stretches =
        whole_page ? PageStretches(pieces) : PieceStretches(pieces, text);
    bytes.counted = parts_.counters.CountedSince(bytes.mark);
    for (const std::string_view stretch : stretches)
        bytes.length += static_cast<long long>(stretch.size());
    bytes.unchanged = FileHoldsBytes(read_file.get(), stretches, bytes.identity);
    bytes.next_row = finish_.FalseUtf8RowOf(text, stretches);
    if (finish_.Settled(bytes, prepared))
        return Next::kNextName;
    std::optional<PreparedRewrite> rewrite =
        finish_.Rewrite(bytes, read_file.get(), make_writable,
                        [&] { return Make(stretches, bytes, read_file, prepared); });
    if (!rewrite || !*rewrite)
        return Next::kNextName;  // kept, or written in place
    return finish_.Enqueue(bytes, std::move(*rewrite), std::move(read_file));
}

// Each piece with the options read before it, counted as it is converted; a Next where the turn
// ends there, with the counters back.
std::optional<Next> WholeFile::ConvertPieces(std::string& text, const std::vector<PieceSpan>& spans,
                                             ConvertedFile& bytes,
                                             std::vector<std::string_view>& pieces,
                                             std::deque<std::string>& own_bytes) {
    const bool whole_page = program_->converts_pages();
    const bool dry_run = parts_.settings.dry_run;
    pieces.reserve(spans.size());
    for (const PieceSpan& span : spans) {
        const std::optional<PieceRecipe> next_recipe = parts_.options.Read();
        if (!next_recipe) {
            parts_.counters.BackTo(bytes.mark);
            return Next::kEndLevel;
        }
        const PieceRecipe recipe = *next_recipe;
        parts_.Follow(recipe);
        std::string_view piece;
        if (whole_page) {
            const std::optional<std::string_view> page =
                ConvertPage(text, recipe, own_bytes, dry_run ? &bytes.changes : nullptr);
            if (!page) {
                parts_.counters.BackTo(bytes.mark);
                return Next::kNextName;
            }
            piece = *page;
        } else {
            if (dry_run && recipe.convert)
                bytes.changes +=
                    program_->CountChanges(std::string_view(text.data() + span.offset, span.length));
            piece = ConvertPieceAt(text, span, recipe, *program_, own_bytes);
        }
        pieces.push_back(piece);
        // A whole page is written as it is, with no line end after it.
        parts_.counters.AddPiece(static_cast<long long>(piece.size()) + (whole_page ? 0 : 2));
    }
    return std::nullopt;
}

// A file of a level that converts pages: its new bytes, in own_bytes or (when they are its old
// ones) in the text; or nothing when the file stays as it was: it gets a row that says why, is
// counted apart from the files done, and its message goes to the host (which may show only the
// first of a run), and the level goes on. A check run does the same.
std::optional<std::string_view> WholeFile::ConvertPage(const std::string& text,
                                                       const PieceRecipe& recipe,
                                                       std::deque<std::string>& own_bytes,
                                                       ChangeCounts* changes) {
    WholePageResult result = ConvertWholeFile(text, name_, recipe, *program_, changes);
    if (!result.converted()) {
        if (parts_.plan.takes_own_table())
            parts_.counters.own_plan().Unadd(parts_.plan.own_choice());
        const std::string_view page = program_->Page().TargetName();
        parts_.report.Row(run_texts::PageKeptRow(path_, RefusalReason(result, page)));
        parts_.counters.CountPageKept();
        parts_.counters.UncountFile();
        parts_.report.PageKeptMessage(
            path_, run_texts::PageKeptMessage(path_, RefusalMessage(result, page)));
        return std::nullopt;
    }
    if (result.text == text)
        return std::string_view(text);
    return own_bytes.emplace_back(std::move(result.text));
}

// The prepared rewrite where it holds exactly these bytes, else one made now; a file that a
// rename would rob of something is written in place now (nothing then).
PreparedRewrite WholeFile::Make(const std::vector<std::string_view>& stretches,
                                const ConvertedFile& bytes, UniqueFd& read_file,
                                PreparedFile* prepared) {
    PreparedRewrite rewrite;
    if (prepared != nullptr && prepared->rewrite && SameBytes(stretches, prepared->bytes)) {
        rewrite = std::move(prepared->rewrite);
        ++parts_.stats.prepared_used;
    } else {
        parts_.Drop(prepared);  // made with other options
        rewrite = Prepare(stretches, bytes.identity, read_file.get());
    }
    if (!rewrite.in_place())
        return rewrite;
    finish_.WriteInPlace(NewBytes(stretches), bytes, read_file);
    return PreparedRewrite();
}

// The file's rewrite made now. Where the disk is full, the rewrites waiting for their rename go
// in place first (the files they replace free their space), and it is tried once more.
PreparedRewrite WholeFile::Prepare(const std::vector<std::string_view>& stretches,
                                   const FileIdentity& identity, int read_fd) {
    const FolderRef& folder = parts_.folder.Get();
    try {
        return PrepareRewriteIn(folder, name_, stretches, identity, read_fd, parts_.writes);
    } catch (const PlatformError& error) {
        if (error.number() != kErrDiskFull || !parts_.committer.ReleaseSpace(parts_.report.sink()))
            throw;
    }
    return PrepareRewriteIn(folder, name_, stretches, identity, read_fd, parts_.writes);
}

}  // namespace velmora
