#pragma once
// Which animations a character plays on which occasion, by the row of its id. The tables are
// texts of the text table: one field per known id, then one for every other id.
#include "support/TextIds.h"

#include <QStringList>

namespace talvora::cast {

// The known character ids, in table row order.
QStringList knownCharacterIds();
// The animations of `table` for `row`, in playing order; empty for none.
QStringList animationsAt(Text table, int row);

} // namespace talvora::cast
