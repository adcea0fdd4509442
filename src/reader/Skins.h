#pragma once
// The nineteen skin schemes and the translucency of the program's windows.
//
// A skin is a palette and a style sheet, kept in the content package (package/StoredSkin.h).
// Putting one on the application restyles every open window at once: the word bar, its menus
// and hints, message boxes and every tool window.
#include "package/StoredSkin.h"

#include <QObject>
#include <QString>

#include <optional>

namespace talvora {

class PackageFile;

class SkinBook {
public:
    static constexpr int kCount = package::kSkinSchemes;

    // The scheme a number stands for: 1..19 itself, anything else the default scheme 4.
    static int scheme(int n);
    // The item caption in "界面方案" and the caption in the options dialog's list.
    static QString menuCaption(int n);
    static QString listCaption(int n);

    // Reads scheme `n` (see scheme()) from the content package, where skins are stored plain.
    // An entry that cannot be read is reported to the package's failure channel; it, another
    // stored version or damaged data gives nothing.
    static std::optional<package::SkinData> load(PackageFile& content, int n);
};

// Puts `skin` on the application: its palette and its style sheet.
void applySkin(const package::SkinData& skin);

// The opacity of hints (tooltips and balloons) and of message boxes, set on each such window
// as it is shown. 1.0 leaves them opaque; it is installed on the application.
class WindowAlpha : public QObject {
    Q_OBJECT
public:
    explicit WindowAlpha(QObject* parent = nullptr);

    // Opacity 0..255 when on; off is opaque.
    void setHints(bool on, int value);
    void setMessageBoxes(bool on, int value);
    double hints() const { return m_hints; }
    double messageBoxes() const { return m_messageBoxes; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double m_hints = 1.0;
    double m_messageBoxes = 1.0;
};

} // namespace talvora
