#pragma once
// An INI file of `[section]` and `key=value` lines in code page 936. Reads follow the
// Windows profile rules the settings rely on: section and key names compare without regard
// to ASCII case, names and values are trimmed, a string is at most 2047 characters, and
// integers are decimal or hexadecimal with "$" or "0x". Unknown sections and keys are kept,
// in their order, when the file is written back.
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

namespace talvora {

class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }

    // Reads the file; a missing or unreadable file gives an empty one.
    void load();
    // The file last loaded holds no settings but is not empty either: bytes no editor writes
    // (a file of zeros after a power cut) or text without a single section.
    bool loadedGarbage() const { return m_garbage; }
    // Writes every section atomically; false when the system refuses the write.
    [[nodiscard]] bool flush() const;

    bool hasKey(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& def) const;
    int readInt(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;
    QColor readColor(const QString& section, const QString& key, const QColor& def) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInt(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void writeColor(const QString& section, const QString& key, const QColor& value);

    // The value encodings, shared with anything else that stores these kinds as text.
    static bool parseInt(const QString& text, int& value);
    static bool parseColor(const QString& text, QColor& value);
    static QString colorToText(const QColor& color);

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
        QHash<QString, qsizetype> keyIndex; // folded key -> position in entries
    };

    // Names are looked up folded, so that a file of many keys loads in linear time.
    static QString folded(const QString& name) { return name.toCaseFolded(); }
    const QString* find(const QString& section, const QString& key) const;
    Section& sectionFor(const QString& name);
    // Sets `key` of `section` to `value`; with `replace` off a key present keeps its value.
    void put(Section& section, const QString& key, const QString& value, bool replace);

    QString m_path;
    bool m_garbage = false;
    QList<Section> m_sections;
    QHash<QString, qsizetype> m_sectionIndex; // folded name -> position in m_sections
};

} // namespace talvora
