#include "reader/cast/AnimationTables.h"

#include "support/TextTable.h"

namespace talvora::cast {

QStringList knownCharacterIds()
{
    return tx(Text::KnownCharacterIds).split(u'|');
}

QStringList animationsAt(Text table, int row)
{
    return tx(table).split(u'|').value(row).split(u'+', Qt::SkipEmptyParts);
}

} // namespace talvora::cast
