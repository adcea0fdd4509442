#include "support/BundledFonts.h"

#include "support/TextTable.h"

#include <QGuiApplication>
#include <QDir>
#include <QFontDatabase>

namespace talvora {

void useBundledFonts(const QString& programDir)
{
    const QDir folder(programDir + tx(Text::FontsFolder));
    QStringList families;
    for (const QString& name : folder.entryList({QStringLiteral("*.otf")}, QDir::Files))
        families += QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(folder.filePath(name)));
    const QString chinese = tx(Text::DefaultChineseFont);
    if (!families.contains(chinese))
        return;
    QFont font = QGuiApplication::font();
    font.setFamilies({chinese, tx(Text::DefaultJapaneseFont)});
    QGuiApplication::setFont(font);
}

} // namespace talvora
