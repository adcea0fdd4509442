#include "SkinSources.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace talvora::content {

namespace {

// The colours a skin must give.
const QStringList kRequired = {QStringLiteral("window"), QStringLiteral("text"), QStringLiteral("base"),
                               QStringLiteral("button"), QStringLiteral("border"), QStringLiteral("highlight"),
                               QStringLiteral("highlightText"), QStringLiteral("menu"), QStringLiteral("barBottom")};

QColor mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// The colours a skin may leave out, in the order they are derived (later ones use earlier).
struct Derived {
    const char* name;
    QColor (*make)(const package::SkinData& s);
};
QColor c(const package::SkinData& s, const char* name)
{
    return s.colour(QLatin1String(name));
}
const Derived kDerived[] = {
    {"windowTop", [](const package::SkinData& s) { return c(s, "window").lighter(104); }},
    {"windowText", [](const package::SkinData& s) { return c(s, "text"); }},
    {"alternateBase", [](const package::SkinData& s) { return mix(c(s, "base"), c(s, "window"), 0.5); }},
    {"buttonText", [](const package::SkinData& s) { return c(s, "text"); }},
    {"buttonTop", [](const package::SkinData& s) { return c(s, "button").lighter(106); }},
    {"buttonBottom", [](const package::SkinData& s) { return c(s, "button").darker(107); }},
    {"buttonGlass", [](const package::SkinData& s) { return mix(c(s, "buttonTop"), c(s, "buttonBottom"), 0.5); }},
    {"buttonShade", [](const package::SkinData& s) { return c(s, "buttonGlass"); }},
    {"buttonHoverTop", [](const package::SkinData& s) { return mix(c(s, "buttonTop"), c(s, "highlight"), 0.10); }},
    {"buttonHoverBottom", [](const package::SkinData& s) { return mix(c(s, "buttonBottom"), c(s, "highlight"), 0.18); }},
    {"buttonPressed", [](const package::SkinData& s) { return mix(c(s, "button").darker(112), c(s, "highlight"), 0.12); }},
    {"accent", [](const package::SkinData& s) { return c(s, "highlight"); }},
    {"disabledText", [](const package::SkinData& s) { return mix(c(s, "text"), c(s, "window"), 0.55); }},
    {"disabledButton", [](const package::SkinData& s) { return mix(c(s, "button"), c(s, "window"), 0.5); }},
    {"menuText", [](const package::SkinData& s) { return c(s, "text"); }},
    {"menuSelect", [](const package::SkinData& s) { return c(s, "highlight"); }},
    {"menuSelectText", [](const package::SkinData& s) { return c(s, "highlightText"); }},
    {"tip", [](const package::SkinData& s) { return c(s, "menu"); }},
    {"tipText", [](const package::SkinData& s) { return c(s, "menuText"); }},
    {"barTop", [](const package::SkinData&) { return QColor(Qt::white); }},
    {"barGlass", [](const package::SkinData& s) { return mix(c(s, "barTop"), c(s, "barBottom"), 0.5); }},
    {"barShade", [](const package::SkinData& s) { return c(s, "barGlass"); }},
    {"frameTop", [](const package::SkinData& s) { return c(s, "border"); }},
    {"frameBottom", [](const package::SkinData& s) { return c(s, "accent"); }},
    {"frameText", [](const package::SkinData& s) { return c(s, "highlightText"); }},
    {"menuStrip", [](const package::SkinData& s) { return mix(c(s, "menu"), c(s, "frameTop"), 0.3); }},
    {"chunk", [](const package::SkinData& s) { return mix(c(s, "highlight"), c(s, "base"), 0.5); }},
    {"chunkTop", [](const package::SkinData& s) { return mix(c(s, "chunk"), c(s, "base"), 0.4); }},
};

} // namespace

void SkinSources::error(const QString& file, int line, const QString& what)
{
    m_errors << QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(what);
}

bool SkinSources::read(const QString& folder)
{
    m_skins.clear();
    m_errors.clear();
    const QDir dir(folder);
    m_sharedPath = dir.filePath(QStringLiteral("skin.qss"));
    QFile sharedFile(m_sharedPath);
    if (!sharedFile.open(QIODevice::ReadOnly)) {
        error(m_sharedPath, 0, QStringLiteral("cannot read the shared style sheet"));
        return false;
    }
    m_shared = QString::fromUtf8(sharedFile.readAll());
    for (int n = 1; n <= package::kSkinSchemes; ++n) {
        const QStringList found = dir.entryList({QStringLiteral("%1-*.skin").arg(n, 2, 10, QLatin1Char('0'))}, QDir::Files);
        if (found.size() != 1) {
            error(dir.filePath(QStringLiteral("%1-*.skin").arg(n, 2, 10, QLatin1Char('0'))), 0,
                  QStringLiteral("there must be exactly one file for scheme %1").arg(n));
            continue;
        }
        readSkin(dir.filePath(found.first()));
    }
    return m_errors.isEmpty();
}

void SkinSources::readSkin(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error(path, 0, QStringLiteral("cannot read the file"));
        return;
    }
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    package::SkinData skin;
    qsizetype i = 0;
    for (; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line == QStringLiteral("[sheet]"))
            break;
        if (line.isEmpty() || line.startsWith(QStringLiteral("//")))
            continue;
        const QStringList parts = line.split(QRegularExpression(QStringLiteral("\\s+")));
        const QColor colour = parts.size() == 2 ? QColor::fromString(parts[1]) : QColor();
        if (!colour.isValid() || !parts[1].startsWith(u'#')) {
            error(path, static_cast<int>(i + 1), QStringLiteral("expected \"name #rrggbb\""));
            continue;
        }
        if (skin.colour(parts[0]).isValid())
            error(path, static_cast<int>(i + 1), QStringLiteral("%1 is given twice").arg(parts[0]));
        skin.colours.append({parts[0], colour});
    }
    for (const QString& name : kRequired)
        if (!skin.colour(name).isValid())
            error(path, 0, QStringLiteral("the colour %1 is missing").arg(name));
    if (!m_errors.isEmpty())
        return;
    for (const Derived& d : kDerived)
        if (!skin.colour(QLatin1String(d.name)).isValid())
            skin.colours.append({QLatin1String(d.name), d.make(skin)});
    const QString own = i < lines.size() ? lines.mid(i + 1).join(u'\n') : QString();
    skin.styleSheet = expand(m_shared, skin, m_sharedPath, 1) + expand(own, skin, path, static_cast<int>(i + 2));
    m_skins.append(skin);
}

QString SkinSources::expand(const QString& sheet, const package::SkinData& skin, const QString& path, int firstLine)
{
    static const QRegularExpression reference(QStringLiteral("@([A-Za-z]+)"));
    QString out;
    qsizetype from = 0;
    for (auto it = reference.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QColor colour = skin.colour(m.captured(1));
        if (!colour.isValid())
            error(path, firstLine + static_cast<int>(sheet.left(m.capturedStart()).count(u'\n')),
                  QStringLiteral("no colour is named %1").arg(m.captured(1)));
        out += sheet.mid(from, m.capturedStart() - from) + colour.name();
        from = m.capturedEnd();
    }
    return out + sheet.mid(from);
}

} // namespace talvora::content
