/*
 * Gives each file of a level a program for the table it was found in, and words what became of it.
 * OwnTablePrograms turns a file's choice into an entry, built at the first such choice and shared
 * by later ones under a lock. OwnTablePlan counts the same choices by table, so a choice must come
 * back unchanged when its count is taken back. ServerSettingsRows only reads the folder's server
 * settings and reports charsets that disagree with the new table. The run_texts functions at the
 * end build the rows from these results.
 */
#include "run/own_table.h"

#include <algorithm>

#include "base/platform_error.h"
#include "base/shown_path.h"
#include "fs/attributes.h"
#include "fs/file_read.h"
#include "fs/path.h"
#include "run/walker_texts.h"
#include "tables/codepage.h"
#include "text/declarations.h"
#include "text/server_charset.h"

namespace velmora {

namespace {

// Whole pages: into "Pravi UTF-8", or with the whole-page mode into a code page (the pairs of
// two code pages that PageJobOf converts whole).
bool WholePages(std::string_view new_table_name, bool whole_page) {
    // The same test serves OwnJobInto and the constructor of OwnTablePrograms, so both mark a job
    // as whole-page by one rule.
    return new_table_name == table_names::kRealUtf8 ||
           (whole_page && CodePageOfTable(new_table_name).has_value());
}

}  // namespace

std::optional<OwnTableJob> OwnJobInto(std::string_view new_table_name, const CustomTables& custom,
                                      bool whole_page) {
    // A name found neither among the known tables nor the custom ones gives no job, so a caller
    // must test the result before using it.
    const CodeTable* table = FindCodeTable(new_table_name, custom);
    if (table == nullptr)
        return std::nullopt;
    return OwnTableJob{std::string(new_table_name), table, WholePages(new_table_name, whole_page)};
}

OwnTablePrograms::OwnTablePrograms(Level level, const CodeTable& to, const CustomTables& custom)
    : level_(std::move(level)), to_(to), custom_(custom) {
    // The body reads level_ and not level, whose contents have already been moved out.
    job_ = OwnTableJob{level_.new_table, &to_, WholePages(level_.new_table, level_.whole_page)};
    // Worked out once, since the declared name depends on the new table alone; each entry's
    // program is given the same one.
    if (const CodeTable* table = FindCodeTable(level_.new_table, custom_))
        declared_name_ = DeclaredNameOf(level_.new_table, *table);
    if (!declared_name_)
        declared_name_ = std::string();  // the declarations stay
}

// The entry for a choice, built on first use. A kConvert file reads from its own table; every
// other verdict reads from the new table. The lock is held through the building, so two threads
// with the same choice don't build it twice.
OwnTablePrograms::Entry& OwnTablePrograms::EntryFor(const OwnTableChoice& choice) {
    // A file in the new table, or without letters, converts from the new table: no letter moves.
    const bool keep = choice.verdict != OwnVerdict::kConvert;
    const std::string old_name = keep ? level_.new_table : choice.table;
    // The prefix keeps two entries apart even when their table names are equal, because their page
    // jobs differ: with new table T, a file already in T uses "=T", and one converted from X uses
    // "<X".
    const std::string key = (keep ? "=" : "<") + old_name;
    std::lock_guard<std::mutex> lock(mutex_);
    // The map owns entries through pointers, so a program or misread check handed out earlier
    // keeps its address while other entries are added.
    std::unique_ptr<Entry>& slot = entries_[key];
    if (slot)
        return *slot;
    slot = std::make_unique<Entry>();
    Entry& entry = *slot;
    const CodeTable* table = FindCodeTable(old_name, custom_);
    entry.from = table != nullptr ? *table : CodeTable{};
    // An unknown or empty table still needs an element 0, which the next assignment writes to.
    if (entry.from.empty())
        entry.from.emplace_back();
    // Element 0 holds the level's search text in place of the table's own first item. This is done
    // on the entry's copy, and before the plan is checked and the program built from it.
    entry.from[0] = level_.search_text;
    PlanInputs inputs = level_.plan;
    inputs.old_table_name = old_name;
    entry.plan = ComputeConversionPlan(inputs);
    // The refusal is kept with the entry, so later files of the same table get the same answer
    // without the plan being computed again.
    entry.refusal = CheckConversionPlan(entry.plan, entry.from, to_);
    entry.program = std::make_unique<LevelProgram>(entry.from, to_, entry.plan);
    std::optional<PageJob> page_job;
    if (keep)
        page_job = KeepPageJob(old_name);
    else if (!keep)
        page_job = PageJobOf(old_name, level_.new_table, level_.whole_page);
    entry.program->SetPageJob(page_job);
    entry.program->SetDeclaredName(declared_name_);
    // A misread check is prepared only for conversions without a page job; for the others
    // MisreadFor gives null.
    if (!page_job)
        entry.misread = MisreadCheck::Prepare(old_name, level_.new_table, entry.from, entry.plan);
    return entry;
}

// Null has two meanings: an unsure or mixed file leaves refusal untouched, while a refused plan
// fills it in when the caller passed one. The program stays owned by its entry.
LevelProgram* OwnTablePrograms::For(const OwnTableChoice& choice, std::string* refusal) {
    if (choice.verdict == OwnVerdict::kUnsure || choice.verdict == OwnVerdict::kMixed)
        return nullptr;  // such a file keeps its bytes
    Entry& entry = EntryFor(choice);
    if (entry.refusal) {
        if (refusal != nullptr)
            *refusal = *entry.refusal;
        return nullptr;
    }
    return entry.program.get();
}

const MisreadCheck* OwnTablePrograms::MisreadFor(const OwnTableChoice& choice) {
    Entry& entry = EntryFor(choice);
    return entry.misread ? &*entry.misread : nullptr;
}

std::string OwnTablePlan::GroupOf(const OwnTableChoice& choice) {
    switch (choice.verdict) {
        case OwnVerdict::kConvert:
        case OwnVerdict::kAlreadyNew:
            // Table names are held in Windows-1250 while the rows are UTF-8, so a name is
            // converted before it is joined to them.
            return Cp1250ToUtf8(choice.table);
        case OwnVerdict::kNoLetters:
            return "bez slova";
        case OwnVerdict::kMixed:
            return "mješovito";
        case OwnVerdict::kUnsure:
            break;
    }
    // The likeliest reading of an unsure file, as the detection names it.
    const Detection& detection = choice.detection;
    // The test for an empty list must come before the front() below, which needs at least one
    // table.
    if (detection.kind == DetectedKind::kNoLetters || detection.tables.empty())
        return "bez slova";
    if (detection.kind == DetectedKind::kUtf8)
        return "UTF-8";
    return Cp1250ToUtf8(detection.tables.front());
}

// Returns the counter itself, so that Add, Unadd and Remove all change the same one for a verdict.
long long& OwnTablePlan::Slot(Counts& counts, OwnVerdict verdict) {
    switch (verdict) {
        case OwnVerdict::kConvert:
            return counts.converted;
        case OwnVerdict::kAlreadyNew:
            return counts.already_new;
        case OwnVerdict::kNoLetters:
            return counts.no_letters;
        case OwnVerdict::kMixed:
            return counts.mixed;
        case OwnVerdict::kUnsure:
            break;
    }
    return counts.unsure;
}

void OwnTablePlan::Add(const OwnTableChoice& choice) {
    const std::string group = GroupOf(choice);
    auto [it, inserted] = groups_.try_emplace(group);
    // A group enters order_ once, when its first file is counted, so the rows follow the order in
    // which tables were met.
    if (inserted)
        order_.push_back(group);
    ++Slot(it->second, choice.verdict);
}

// Moves a file from its verdict's count to the kept count, as when WholeFile::ConvertPage finds
// that a page must stay as it was. With 5 converted and 0 kept, it leaves 4 and 1. An unknown
// group or a zero count changes nothing.
void OwnTablePlan::Unadd(const OwnTableChoice& choice) {
    auto it = groups_.find(GroupOf(choice));
    if (it == groups_.end())
        return;
    long long& slot = Slot(it->second, choice.verdict);
    if (slot > 0) {
        --slot;
        ++it->second.kept;
    }
}

// Takes the file out of its verdict's count without counting it as kept, unlike Unadd.
void OwnTablePlan::Remove(const OwnTableChoice& choice) {
    auto it = groups_.find(GroupOf(choice));
    if (it == groups_.end())
        return;
    long long& slot = Slot(it->second, choice.verdict);
    if (slot > 0)
        --slot;
}

std::vector<std::string> OwnTablePlan::Rows(bool dry_run) const {
    std::vector<std::string> rows;
    if (groups_.empty())
        return rows;
    rows.push_back(dry_run ? "Plan po tablicama (svaka datoteka iz svoje tablice):"
                           : "Po tablicama (svaka datoteka iz svoje tablice):");
    for (const std::string& group : order_) {
        const Counts& counts = groups_.at(group);
        std::string parts;
        // Zero counts are left out, and the separator comes only before a second or later part: 3
        // converted and 1 unsure give "pretvoreno: 3; nesigurno, bez promjene: 1".
        const auto part = [&parts](long long count, const char* label) {
            if (count > 0)
                parts +=
                    std::string(parts.empty() ? "" : "; ") + label + ": " + std::to_string(count);
        };
        part(counts.converted, dry_run ? "za pretvaranje" : "pretvoreno");
        part(counts.already_new, "već u novoj tablici");
        part(counts.no_letters, "samo deklaracija");
        part(counts.unsure, "nesigurno, bez promjene");
        part(counts.mixed, "mješovito, bez promjene");
        part(counts.kept, "bez promjene");
        std::string row = group + ": " + run_texts::FileCount(counts.total()) + " (" + parts + ")";
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::string> ServerSettingsRows(const FolderRef& folder, const std::string& folder_path,
                                            const std::string& new_name) {
    constexpr unsigned long long kLargestSettings = 1u << 20;
    const std::string name(kServerSettingsName);
    std::string settings;
    try {
        const FileStatus status = LookAtFileIn(folder, name);
        // The size is checked before reading, so a settings file above 1,048,576 bytes is skipped
        // without being loaded.
        if (!status.ordinary || status.identity.size > kLargestSettings)
            return {};
        settings = ReadFileTextIn(folder, name, 0, nullptr);
    } catch (const PlatformError&) {
        return {};  // none, or none to read: nothing to tell
    }
    std::vector<std::string> rows;
    const std::string path = JoinPath(folder_path, name);
    for (const ServerCharset& charset : ServerCharsets(settings)) {
        // Names are compared as encodings, and each directive that differs gets its own row.
        if (!SameEncoding(charset.name, new_name))
            rows.push_back(run_texts::ServerCharsetRow(path, charset.directive, charset.name,
                                                       charset.line, new_name));
    }
    return rows;
}

namespace run_texts {
namespace {

// Where a file's table was found, for its row.
std::string FoundIn(const OwnTableChoice& choice) {
    // Unsure and mixed files have no settled table and give an empty text; OwnLeftRow words those
    // from the detection instead.
    switch (choice.verdict) {
        case OwnVerdict::kConvert:
            return "iz tablice " + Cp1250ToUtf8(choice.table);
        case OwnVerdict::kAlreadyNew:
            return "već u tablici " + Cp1250ToUtf8(choice.table);
        case OwnVerdict::kNoLetters:
            return "bez slova";
        case OwnVerdict::kUnsure:
        case OwnVerdict::kMixed:
            break;
    }
    return {};
}

}  // namespace

std::string FileCount(long long count) {
    // Croatian takes "datoteke" after numbers ending in 2 to 4, except those ending in 12 to 14: 3
    // and 22 take it, while 1, 5, 12 and 112 take "datoteka".
    const long long last = count % 10;
    const long long tens = count % 100;
    const bool few = last >= 2 && last <= 4 && !(tens >= 12 && tens <= 14);
    return std::to_string(count) + (few ? " datoteke" : " datoteka");
}

std::string OwnFileNote(const OwnTableChoice& choice) {
    return " - " + FoundIn(choice);
}

std::string OwnFileRow(const std::string& path, long long length, const OwnTableChoice& choice) {
    return FileRow(path, length) + OwnFileNote(choice);
}

std::string OwnCheckRow(const std::string& path, long long length, long long letters,
                        long long texts, bool unchanged, const OwnTableChoice& choice) {
    std::string row = FileRow(path, length) + " - provjera: " + FoundIn(choice) + ", slova " +
                      std::to_string(letters) + ", tekstova " + std::to_string(texts);
    if (unchanged)
        row += ", bez promjene";
    return row;
}

std::string OwnLeftRow(const std::string& path, const OwnTableChoice& choice) {
    // A mixed file returns here, before the wording about an uncertain table and the list of
    // rivals.
    if (choice.verdict == OwnVerdict::kMixed)
        return ShownPath(path) + " - nije promijenjena: " + DetectionText(choice.detection);
    std::string row = ShownPath(path) + " - nije promijenjena, nije sigurno u kojoj je tablici: " +
                      DetectionText(choice.detection);
    if (!choice.rivals.empty()) {
        row += "; moguće: ";
        // Three rivals A, B and C read "A, B ili C". The first index is tested before the last, so
        // a single rival gets no "ili" before it.
        for (std::size_t i = 0; i < choice.rivals.size(); ++i)
            row += (i == 0                          ? ""
                    : i + 1 == choice.rivals.size() ? " ili "
                                                    : ", ") +
                   Cp1250ToUtf8(choice.rivals[i]);
    }
    return row;
}

std::string OwnRefusedRow(const std::string& path, const OwnTableChoice& choice,
                          const std::string& refusal) {
    return ShownPath(path) + " - nije promijenjena, " + FoundIn(choice) + ": " + refusal;
}

// The number stands after a colon, so the wording needn't agree with it as in FileCount.
std::string OwnLeftCountRow(long long count) {
    return "Nije promijenjeno datoteka čija tablica nije sigurna ili su slova mješovita: " +
           std::to_string(count);
}

std::string ServerCharsetRow(const std::string& settings_path, const std::string& directive,
                             const std::string& charset, std::size_t line,
                             const std::string& new_name) {
    return ShownPath(settings_path) + " - poslužitelj svim stranicama mape najavljuje " +
           Cp1250ToUtf8(charset) + " (" + Cp1250ToUtf8(directive) + ", redak " +
           std::to_string(line) + "), a ne " + Cp1250ToUtf8(new_name) +
           ": datoteka nije mijenjana, promijenite je sami";
}

std::string FalseUtf8Row(const std::string& path) {
    return ShownPath(path) +
           " - deklarira UTF-8, a ima bajtove od 128 naviše koji nisu UTF-8 (Unicode UTF-8 "
           "mijenja samo slova; cijelu stranicu pretvara Pravi UTF-8)";
}

std::string FalseUtf8CountRow(long long count) {
    return "Datoteka koje deklariraju UTF-8, a nisu ispravan UTF-8: " + std::to_string(count) +
           " (cijelu stranicu pretvara Pravi UTF-8)";
}

}  // namespace run_texts

}  // namespace velmora
