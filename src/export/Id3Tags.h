#pragma once
// ID3 tags written by hand into MP3 files.
//
// ID3v1: the 128-byte record at the end of the file. It has no field for the text encoding;
// players in this market read GBK there, so the texts are GB18030 bytes, cut to their fields
// at a character boundary.
//
// ID3v2.3: the tag at the start of the file, without extended header, padding or footer. Its
// text frames are written as UTF-16 with a byte-order mark (encoding 1), which every player
// reads whatever its locale; Latin-1 frames (encoding 0) are read too.
#include <QByteArray>
#include <QString>

namespace talvora::mp3 {

class TID3v1 {
public:
    static constexpr int kTagSize = 128;
    static constexpr int kTextBytes = 30;
    static constexpr int kYearBytes = 4;
    static constexpr int kNoGenre = 255;

    TID3v1() { reset(); }
    void reset();

    // Resets the fields, then loads an existing tag. True when the file could be read,
    // whether or not it had a tag.
    bool ReadTag(const QString& fileName);
    static bool RemoveTag(const QString& fileName);
    // Replaces an existing tag by this one.
    bool WriteTag(const QString& fileName) const;

    // Trailing spaces go, and the text is cut to 30 bytes.
    void setTitle(const QString& text) { m_title = fit(text, kTextBytes); }
    void setArtist(const QString& text) { m_artist = fit(text, kTextBytes); }
    void setAlbum(const QString& text) { m_album = fit(text, kTextBytes); }
    void setComment(const QString& text) { m_comment = fit(text, kTextBytes); }
    void setYear(const QString& text) { m_year = fit(text, kYearBytes); }
    void setTrack(int track) { m_track = static_cast<quint8>(track); }
    void setGenre(int genre) { m_genre = static_cast<quint8>(genre); }

    bool exists() const { return m_exists; }
    int version() const { return m_version; } // 1: ID3v1.0, 2: ID3v1.1
    QString title() const;
    QString artist() const;
    QString album() const;
    QString comment() const;
    QString year() const;
    int track() const { return m_track; }
    int genre() const { return m_genre; }

    // The bytes a text takes in the tag: GB18030, trailing spaces removed, at most `limit`
    // bytes and never half a character.
    static QByteArray fit(const QString& text, int limit);
    // Bytes of `text` in the tag's encoding, uncut.
    static int byteLength(const QString& text);

private:
    bool m_exists = false;
    int m_version = 1;
    QByteArray m_title, m_artist, m_album, m_year, m_comment;
    quint8 m_track = 0;
    quint8 m_genre = kNoGenre;
};

class TID3v2 {
public:
    TID3v2() = default;
    void reset() { *this = TID3v2(); }

    // Resets the fields, then loads the texts of an existing version-3 tag. True when the
    // first 10 bytes could be read.
    bool ReadTag(const QString& fileName);
    // Puts this tag in front of the file's audio, in place of an existing ID3v2 tag. The file
    // is rewritten through `fileName` + "~"; on failure that file is removed and the original
    // stays as it was.
    bool WriteTag(const QString& fileName) const;
    // The whole tag as written.
    QByteArray render() const;

    void setTitle(const QString& text) { title = trimmedEnd(text); }
    void setArtist(const QString& text) { artist = trimmedEnd(text); }
    void setAlbum(const QString& text) { album = trimmedEnd(text); }
    void setComment(const QString& text) { comment = trimmedEnd(text); }

    bool exists = false;
    int version = 0;
    int size = 0;
    QString title, artist, album, year, genre, comment;
    int track = 0;

    // The syncsafe size of an ID3v2 header (10 bytes from "ID3"); -1 when it is none.
    static qint64 tagSize(const QByteArray& header);

private:
    static QString trimmedEnd(const QString& text);
};

} // namespace talvora::mp3
