// ReadTableFile on any bytes: a PlatformError with a clear description or a consistent table,
// never a crash or a hang, and the same custom state as the reader's rules written out line by
// line (reference_table_file.h).
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "reference_table_file.h"
#include "tables/chr_value.h"
#include "tables/code_table.h"
#include "base/platform_error.h"
#include "tables/table_file.h"

namespace {

// The first call creates a scratch folder of this process's own; later calls return the same path,
// so each input overwrites one file instead of leaving a new one behind.
const std::string& ScratchPath() {
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the six X in place, so
        // pattern then holds the real folder name.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vlm-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        // The atexit handler cannot capture, so the name must be static; built before the handler
        // is registered, it is still alive when the handler runs.
        static std::string folder = pattern;
        std::atexit([] {
            // The file goes first, because rmdir removes only an empty folder.
            std::remove((folder + "/vlm.cfg").c_str());
            ::rmdir(folder.c_str());
        });
        return pattern + "/vlm.cfg";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string& path = ScratchPath();
    {
        // "wb" truncates, so a short input keeps no tail of a longer one before it.
        std::FILE* file = std::fopen(path.c_str(), "wb");
        FUZZ_CHECK(file != nullptr, "scratch file");
        FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(), "write");
        // Closing flushes the buffered bytes, which must reach the file before ReadTableFile opens
        // it.
        FUZZ_CHECK(std::fclose(file) == 0, "close");
    }

    velmora::fuzz::TableFileOutcome got;
    try {
        got.names = velmora::ReadTableFile(path, got.custom).selector_names;
    } catch (const velmora::PlatformError& error) {
        got.error = error.number();
        FUZZ_CHECK(!error.description().empty(), "an error comes with a description");
    }
    const velmora::fuzz::TableFileOutcome expected = velmora::fuzz::ReferenceRead(bytes);
    if (got.error != expected.error) {
        std::fprintf(stderr, "error %d, expected %d\n", got.error, expected.error);
    }
    FUZZ_CHECK(got.error == expected.error, "the same error as the reference");
    // On an agreed error the tables are not compared: the reference keeps the entries it added
    // before the throw.
    if (got.error != 0)
        return 0;

    const velmora::CustomTables& c = got.custom;
    FUZZ_CHECK(c.loaded, "an opened table file marks the tables loaded");
    // Must precede the size check: a count of -1 would wrap to size 0 there and match empty
    // tables.
    FUZZ_CHECK(c.count >= 0, "CustomCount is never negative");
    // Entry 0 exists even without counted lines, so 3 entries mean size 4.
    FUZZ_CHECK(c.table1.size() == static_cast<std::size_t>(c.count) + 1 &&
                   c.table2.size() == static_cast<std::size_t>(c.count) + 1,
               "both tables hold entries 0 to CustomCount");
    FUZZ_CHECK(c.count == expected.custom.count, "CustomCount as the reference");
    FUZZ_CHECK(c.table1 == expected.custom.table1, "CustomTable1 as the reference");
    FUZZ_CHECK(c.table2 == expected.custom.table2, "CustomTable2 as the reference");
    FUZZ_CHECK(c.name1 == expected.custom.name1 && c.name2 == expected.custom.name2,
               "the names as the reference");
    FUZZ_CHECK(got.names == expected.names, "the selector names as the reference");
    return 0;
}
