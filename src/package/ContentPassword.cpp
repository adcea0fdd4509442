#include "package/ContentPassword.h"

#include "support/TextTable.h"

namespace talvora::package {

QString builtInContentPassword()
{
    return tx(Text::ContentPassword);
}

QString effectiveContentPassword(const std::optional<QString>& override)
{
    if (override && !override->trimmed().isEmpty())
        return *override;
    return builtInContentPassword();
}

} // namespace talvora::package
