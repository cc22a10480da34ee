#include "run/file/streamed_file.h"

#include <utility>

#include "run/table_check.h"
#include "text/pieces.h"

namespace velmora {

StreamedFile::StreamedFile(TurnParts& parts, LevelProgram& program, const std::string& name,
                           const std::string& path)
    : parts_(parts),
      program_(&program),
      name_(name),
      path_(path),
      finish_(parts, name, path),
      read_(parts.folder.Get(), name) {}

std::optional<Next> StreamedFile::Run(int shortfall, bool make_writable) {
    stream_.emplace(
        read_, [this] { return parts_.report.Pause(); }, parts_.tuning.stream_chunk);
    // What the table check looks at, at most: the start of the file.
    stream_->Fill(kLastLook + 1);
    if (finish_.NotInOldTable(stream_->window(), nullptr))
        return Next::kNextName;
    if (parts_.plan.takes_own_table()) {
        // Its table from its start, where that is sure and its letters go piece by piece; any
        // other file is read whole and judged whole.
        OwnTablePrograms& programs = parts_.plan.own_programs();
        const OwnTableChoice choice = parts_.plan.Detector().ChooseOwnTable(
            Utf8Prefix(stream_->window(), kLastLook), programs.job());
        if (choice.verdict != OwnVerdict::kConvert && choice.verdict != OwnVerdict::kAlreadyNew)
            return std::nullopt;
        const LevelProgram* program = programs.For(choice);
        if (program == nullptr || program->converts_pages())
            return std::nullopt;
        program_ = finish_.UseOwnTable(choice);
        if (program_ == nullptr)
            return Next::kNextName;
    }
    mark_ = parts_.counters.Mark();
    FileIdentity identity;
    try {
        for (;;) {
            const PieceStream::Step step = stream_->Next(spans_);
            if (step == PieceStream::Step::kDone)
                break;
            const Flow flow = step == PieceStream::Step::kStopped ? Flow::kEndLevel : Step(step);
            if (flow == Flow::kOn)
                continue;
            // Stopped while cutting, or the level ends, or the file goes whole: it stays as it
            // was.
            parts_.counters.BackTo(mark_);
            if (flow == Flow::kEndLevel)
                return Next::kEndLevel;
            return std::nullopt;
        }
        identity = read_.Finish(shortfall);
    } catch (...) {
        parts_.counters.BackTo(mark_);  // the file keeps its old bytes
        throw;
    }
    return End(identity, make_writable);
}

// One step of the stream: the pieces it gave, or a part of the piece being cut, converted and
// counted, and their new bytes written where they differ from the old ones.
StreamedFile::Flow StreamedFile::Step(PieceStream::Step step) {
    std::deque<std::string> own_bytes;
    pieces_.clear();
    std::vector<std::string_view> stretches;
    const Flow flow = step == PieceStream::Step::kPart ? Part(own_bytes, stretches)
                                                       : Pieces(own_bytes, stretches);
    if (flow != Flow::kOn)
        return flow == Flow::kRead ? Flow::kOn : flow;
    Write(stretches);
    parts_.report.ShowProgressNow();
    return Flow::kOn;
}

// A piece longer than a stretch, with no cut yet: its bytes so far go as far as a byte the
// conversion leaves alone, so the parts give exactly the piece's new bytes. Stripped tags need
// the whole piece.
StreamedFile::Flow StreamedFile::Part(std::deque<std::string>& own_bytes,
                                      std::vector<std::string_view>& stretches) {
    if (!part_recipe_) {
        part_recipe_ = RecipeOfPiece();
        if (!part_recipe_)
            return Refused();
    }
    const PieceRecipe recipe = *part_recipe_;
    const std::string_view window = stream_->window();
    const std::string_view offered(window.data() + spans_[0].offset, spans_[0].length);
    std::size_t take = 0;
    if (!recipe.strip_tags && !recipe.convert) {
        take = offered.size();
    } else if (!recipe.strip_tags) {
        const std::size_t found = program_->Get().UntouchedStart(offered.substr(part_scanned_));
        take = found == 0 ? 0 : part_scanned_ + found;
    }
    part_scanned_ = take == 0 ? offered.size() : 0;
    stream_->TakePart(take);
    if (take == 0)
        return Flow::kRead;
    const PieceSpan part{spans_[0].offset, take};
    if (parts_.settings.dry_run && recipe.convert)
        changes_ += program_->CountChanges(offered.substr(0, take));
    const std::string_view bytes =
        ConvertPieceAt(stream_->buffer(), part, recipe, *program_, own_bytes);
    part_bytes_ += static_cast<long long>(bytes.size());
    if (!bytes.empty())
        stretches.push_back(bytes);
    return Flow::kOn;
}

// The pieces the stream gave, each with the options read before it (the first of them, after a
// part, is the rest of that piece, with the part's options), counted as they are converted.
StreamedFile::Flow StreamedFile::Pieces(std::deque<std::string>& own_bytes,
                                        std::vector<std::string_view>& stretches) {
    const std::string_view window = stream_->window();
    for (std::size_t k = 0; k < spans_.size(); ++k) {
        const PieceSpan& span = spans_[k];
        const bool rest = k == 0 && part_recipe_.has_value();
        const std::optional<PieceRecipe> next_recipe = rest ? part_recipe_ : RecipeOfPiece();
        if (!next_recipe)
            return Refused();
        const PieceRecipe recipe = *next_recipe;
        if (parts_.settings.dry_run && recipe.convert)
            changes_ +=
                program_->CountChanges(std::string_view(window.data() + span.offset, span.length));
        const std::string_view piece =
            ConvertPieceAt(stream_->buffer(), span, recipe, *program_, own_bytes);
        pieces_.push_back(piece);
        long long piece_bytes = static_cast<long long>(piece.size());
        if (rest) {
            piece_bytes += part_bytes_;
            part_recipe_.reset();
            part_bytes_ = 0;
            part_scanned_ = 0;
        }
        parts_.counters.AddPiece(piece_bytes + 2);
    }
    stretches = PieceStretches(pieces_, window);
    return Flow::kOn;
}

// The options of the piece that begins now, as the whole file's turn reads them: nothing when the
// level ends, or when they differ from the first piece's (the whole file is read then, and each
// of its pieces follows the options after the last pause).
std::optional<PieceRecipe> StreamedFile::RecipeOfPiece() {
    const std::optional<PieceRecipe> recipe = parts_.options.Read();
    if (!recipe) {
        refused_ = Next::kEndLevel;
        return std::nullopt;
    }
    if (!first_recipe_) {
        first_recipe_ = recipe;
    } else if (*recipe != *first_recipe_) {
        refused_.reset();
        return std::nullopt;
    }
    parts_.Follow(*recipe);
    return recipe;
}

// The new bytes of a step, compared with the old ones while they are the same, and written to the
// temporary file from the first that differs on.
void StreamedFile::Write(const std::vector<std::string_view>& stretches) {
    unsigned long long stretch_bytes = 0;
    for (const std::string_view stretch : stretches)
        stretch_bytes += stretch.size();
    if (same_)
        same_ = read_.Holds(stretches, length_);
    if (!same_ && !parts_.settings.dry_run) {
        if (!rewrite_)
            BeginRewrite();
        rewrite_->Append(stretches);
    }
    length_ += stretch_bytes;
}

// The temporary file, with the new bytes so far (the old ones), made when they first differ.
// Where the disk is full, the rewrites waiting for their rename go in place first (the files
// they replace free their space).
void StreamedFile::BeginRewrite() {
    rewrite_.emplace(parts_.folder.Get(), name_, parts_.writes,
                     [this] { return parts_.committer.ReleaseSpace(parts_.report.sink()); });
    in_place_ = read_.opened_identity().links != 1 ||
                !rewrite_->KeepsEverything(read_.file().get(), read_.opened_identity());
    rewrite_->CopyOld(read_.file().get(), length_);
}

// The stream's end: the file's new bytes to the turn's end; nothing where it is written in place
// after all, as the whole file.
std::optional<Next> StreamedFile::End(const FileIdentity& identity, bool make_writable) {
    ConvertedFile bytes;
    bytes.identity = identity;
    bytes.mark = mark_;
    bytes.counted = parts_.counters.CountedSince(mark_);
    bytes.length = static_cast<long long>(length_);
    bytes.unchanged = same_ && read_.EndsAt(length_, identity);
    bytes.changes = changes_;
    if (finish_.Settled(bytes, nullptr))
        return Next::kNextName;
    const int read_fd = read_.file().get();
    std::optional<PreparedRewrite> rewrite = finish_.Rewrite(bytes, read_fd, make_writable, [&] {
        // Its new bytes may be its old ones and more, or fewer.
        if (!rewrite_)
            BeginRewrite();
        if (!in_place_)
            return rewrite_->Finish(read_fd, bytes.identity);
        // Written at once, after the files before it, from the temporary file.
        finish_.WriteInPlace(NewBytes(rewrite_->fd(), length_), bytes, read_.file(), &*rewrite_);
        return PreparedRewrite();
    });
    if (!rewrite || !*rewrite)
        return Next::kNextName;  // kept, or written in place
    if (rewrite->in_place()) {
        parts_.counters.BackTo(mark_);
        return std::nullopt;  // written in place, as the whole file
    }
    return finish_.Enqueue(bytes, std::move(*rewrite), std::move(read_.file()));
}

}  // namespace velmora
