#pragma once
// The skins' sources in content/skins/: skin.qss, the style sheet every skin shares, which
// names colours as @name; and NN-name.skin, one per scheme 01..19: its colours ("name #rrggbb"
// lines) and, after a line "[sheet]", rules of its own appended to the shared sheet. Colours
// a skin leaves out are derived from the ones it gives. Problems are "file:line: what".
#include "package/StoredSkin.h"

#include <QList>
#include <QStringList>

namespace talvora::content {

class SkinSources {
public:
    // Reads `folder`; false when anything is wrong. The skins are in scheme order.
    bool read(const QString& folder);

    const QList<package::SkinData>& skins() const { return m_skins; }
    const QStringList& errors() const { return m_errors; }

private:
    void readSkin(const QString& path);
    QString expand(const QString& sheet, const package::SkinData& skin, const QString& path, int firstLine);
    void error(const QString& file, int line, const QString& what);

    QString m_sharedPath;
    QString m_shared;
    QList<package::SkinData> m_skins;
    QStringList m_errors;
};

} // namespace talvora::content
