#include "support/IniFile.h"

#include "support/TLxJS.h"

#include <array>

namespace talvora {

namespace {

constexpr qsizetype kMaxStringLength = 2047;

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The standard colour names of the colour-to-text conversion, as 00BBGGRR values.
struct NamedColor {
    const char16_t* name;
    quint32 value;
};
constexpr std::array<NamedColor, 20> kNamedColors{{
    {u"clBlack", 0x000000}, {u"clMaroon", 0x000080}, {u"clGreen", 0x008000},
    {u"clOlive", 0x008080}, {u"clNavy", 0x800000}, {u"clPurple", 0x800080},
    {u"clTeal", 0x808000}, {u"clGray", 0x808080}, {u"clSilver", 0xC0C0C0},
    {u"clRed", 0x0000FF}, {u"clLime", 0x00FF00}, {u"clYellow", 0x00FFFF},
    {u"clBlue", 0xFF0000}, {u"clFuchsia", 0xFF00FF}, {u"clAqua", 0xFFFF00},
    {u"clWhite", 0xFFFFFF}, {u"clMoneyGreen", 0xC0DCC0}, {u"clSkyBlue", 0xF0CAA6},
    {u"clCream", 0xF0FBFF}, {u"clMedGray", 0xA4A0A0},
}};

quint32 toBgr(const QColor& c)
{
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

QColor fromBgr(quint32 v)
{
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

bool isQuoted(const QString& value)
{
    return value.size() >= 2 && value.front() == value.back() && (value.front() == u'"' || value.front() == u'\'');
}

// A value as written: one that reading would change (blanks at its ends, or quotes around it)
// goes inside quotes, which reading takes off again.
QString storedValue(const QString& value)
{
    return isQuoted(value) || value != value.trimmed() ? u'"' + value + u'"' : value;
}

} // namespace

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
}

void IniFile::load()
{
    m_sections.clear();
    m_sectionIndex.clear();
    m_garbage = false;
    TLxJS text;
    if (!text.loadFromFile(m_path))
        return;
    Section* current = nullptr;
    bool otherLines = false;
    for (const QString& raw : std::as_const(text.Lines)) {
        const QString line = raw.trimmed();
        if (line.contains(QChar(0)))
            m_garbage = true;
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        otherLines = true;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            if (close > 0)
                current = &sectionFor(line.mid(1, close - 1).trimmed());
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!current || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        if (isQuoted(value))
            value = value.mid(1, value.size() - 2);
        put(*current, key, value, false);
    }
    m_garbage = m_garbage || (otherLines && m_sections.isEmpty());
}

bool IniFile::flush() const
{
    TLxJS text;
    for (const Section& s : m_sections) {
        text.Lines.append(u'[' + s.name + u']');
        for (const Entry& e : s.entries)
            text.Lines.append(e.key + u'=' + storedValue(e.value));
        text.Lines.append(QString());
    }
    return text.saveToFile(m_path);
}

const QString* IniFile::find(const QString& section, const QString& key) const
{
    const auto s = m_sectionIndex.constFind(folded(section));
    if (s == m_sectionIndex.cend())
        return nullptr;
    const Section& found = m_sections.at(*s);
    const auto e = found.keyIndex.constFind(folded(key));
    return e == found.keyIndex.cend() ? nullptr : &found.entries.at(*e).value;
}

IniFile::Section& IniFile::sectionFor(const QString& name)
{
    const QString key = folded(name);
    if (const auto it = m_sectionIndex.constFind(key); it != m_sectionIndex.cend())
        return m_sections[*it];
    m_sectionIndex.insert(key, m_sections.size());
    m_sections.append({name, {}, {}});
    return m_sections.back();
}

void IniFile::put(Section& section, const QString& key, const QString& value, bool replace)
{
    const QString name = folded(key);
    if (const auto it = section.keyIndex.constFind(name); it != section.keyIndex.cend()) {
        if (replace)
            section.entries[*it].value = value;
        return;
    }
    section.keyIndex.insert(name, section.entries.size());
    section.entries.append({key, value});
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    return find(section, key) != nullptr;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    const QString* v = find(section, key);
    return v ? v->left(kMaxStringLength) : def;
}

bool IniFile::parseInt(const QString& text, int& value)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.front() == u'-';
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(u'$')) {
        base = 16;
        t.remove(0, 1);
    } else if (t.startsWith(u"0x", Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    }
    if (t.isEmpty() || t.front() == u'+' || t.front() == u'-')
        return false;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, base);
    // Hexadecimal spans the whole 32-bit range, as in the profile format.
    if (!ok || v > (base == 16 ? 0xFFFFFFFFLL : 0x7FFFFFFFLL) + (negative ? 1 : 0))
        return false;
    value = static_cast<int>(static_cast<quint32>(negative ? -v : v));
    return true;
}

int IniFile::readInt(const QString& section, const QString& key, int def) const
{
    const QString* v = find(section, key);
    int value = def;
    return v && parseInt(*v, value) ? value : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    return readInt(section, key, def ? 1 : 0) != 0;
}

bool IniFile::parseColor(const QString& text, QColor& value)
{
    const QString t = text.trimmed();
    for (const NamedColor& c : kNamedColors) {
        if (sameName(t, QString::fromUtf16(c.name))) {
            value = fromBgr(c.value);
            return true;
        }
    }
    int v = 0;
    if (!parseInt(t, v) || v < 0 || v > 0xFFFFFF)
        return false;
    value = fromBgr(static_cast<quint32>(v));
    return true;
}

QString IniFile::colorToText(const QColor& color)
{
    const quint32 v = toBgr(color);
    for (const NamedColor& c : kNamedColors)
        if (c.value == v)
            return QString::fromUtf16(c.name);
    return u'$' + QString::number(v, 16).toUpper().rightJustified(8, u'0');
}

QColor IniFile::readColor(const QString& section, const QString& key, const QColor& def) const
{
    const QString* v = find(section, key);
    QColor value = def;
    return v && parseColor(*v, value) ? value : def;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    put(sectionFor(section), key, value, true);
}

void IniFile::writeInt(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeColor(const QString& section, const QString& key, const QColor& value)
{
    writeString(section, key, colorToText(value));
}

} // namespace talvora
