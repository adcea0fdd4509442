// Fuzzes the ranking file reader: any lines give rows of exactly ten columns, ranked, sortable
// by every column, with a hint per row.
#include "support/TLxJS.h"
#include "support/TextTable.h"
#include "tools/DictationRules.h"
#include "tools/Ranking.h"

#include <cstdint>
#include <cstdlib>

using namespace talvora;

// Writing result lines (not fuzzed here) needs the dictation's rate, which lives with the speech
// layer: the reader alone is linked, so the writer's one call gets nothing.
QString talvora::dictation::rate(int, int)
{
    return {};
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TextTable::fill();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TLxJS text;
    text.loadFromBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    ranking::Table table(text.Lines);
    for (const auto& row : table.rows())
        if (row.columns.size() != ranking::kColumns)
            std::abort();
    for (int column = 0; column < ranking::kColumns; ++column)
        table.clickHeader(column);
    for (int row = 0; row < static_cast<int>(table.rows().size()) && row < 16; ++row)
        (void)table.rowHint(row);
    return 0;
}
