// The nineteen skins as the built content package holds them, their legibility, and putting
// one on the application.
#include "reader/Skins.h"

#include "library/PackageFile.h"
#include "reader/LxBalloonHint.h"
#include "reader/MainMenu.h"
#include "support/Settings.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QMenu>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>

using namespace talvora;
using package::SkinData;

namespace {

double luminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The WCAG contrast ratio of two colours, 1..21.
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

PackageFile& content()
{
    // Opened without the content password, as the skins must be readable without it.
    static const std::unique_ptr<PackageFile> file = PackageFile::open(QStringLiteral(CONTENT_PACKAGE)).value();
    return *file;
}

SkinData skin(int n)
{
    const std::optional<SkinData> s = SkinBook::load(content(), n);
    return s ? *s : SkinData{};
}

} // namespace

TEST(Skins, EverySchemeIsAPlainEntryInTheStoredForm)
{
    for (int n = 1; n <= SkinBook::kCount; ++n) {
        SCOPED_TRACE(n);
        const QString name = package::skinEntryName(n);
        const int index = content().archive().IndexOfEntry(name);
        ASSERT_GE(index, 0) << name.toStdString();
        EXPECT_FALSE(content().archive().entry(index)->isEnciphered());
        const QByteArray stored = content().extract(name);
        ASSERT_GT(stored.size(), 8);
        EXPECT_LE(qFromLittleEndian<quint32>(stored.constData()), 3u);
        EXPECT_EQ(qFromLittleEndian<quint32>(stored.constData() + 4), quint32(stored.size() - 8));
        const SkinData s = skin(n);
        EXPECT_TRUE(s.styleSheet.contains(QStringLiteral("#WordShowBar")));
        EXPECT_TRUE(s.colour(QStringLiteral("window")).isValid());
    }
    // Nineteen different looks.
    QSet<QString> sheets;
    for (int n = 1; n <= SkinBook::kCount; ++n)
        sheets.insert(skin(n).styleSheet);
    EXPECT_EQ(sheets.size(), SkinBook::kCount);
}

TEST(Skins, NumbersOutsideTheRangeLoadTheDefaultScheme)
{
    const struct {
        int asked, loaded;
    } cases[] = {{0, 4}, {1, 1}, {19, 19}, {20, 4}, {-3, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(SkinBook::scheme(c.asked), c.loaded) << c.asked;
        EXPECT_EQ(skin(c.asked).styleSheet, skin(c.loaded).styleSheet) << c.asked;
    }
}

TEST(Skins, CaptionsOfTheMenuAndTheOptionsList)
{
    EXPECT_EQ(SkinBook::menuCaption(1), QStringLiteral("Vista 标准版"));
    EXPECT_EQ(SkinBook::menuCaption(4), QStringLiteral("Office 2007 （默认）"));
    EXPECT_EQ(SkinBook::listCaption(4), QStringLiteral("Office 2007（默认）"));
    EXPECT_EQ(SkinBook::listCaption(19), QStringLiteral("苹果电脑 之清新"));
    EXPECT_EQ(SkinBook::menuCaption(19), SkinBook::listCaption(19));
}

// WCAG AA: the word bar's two lines in their default colours on every stop of its gradient,
// menu text and button text (in every state a button shows text), and text on the window, in
// fields, in hints, on the selection, over the progress chunk and on the frame's colours.
TEST(Skins, EveryTextIsLegibleInEverySkin)
{
    const Settings defaults = Settings::defaults();
    const struct {
        const char* what;
        QColor fixedText; // or the skin's own colour `text`
        const char* text;
        const char* background;
    } pairs[] = {
        {"Japanese line", defaults.EFontColor, nullptr, "barTop"},
        {"Japanese line", defaults.EFontColor, nullptr, "barBottom"},
        {"Japanese line", defaults.EFontColor, nullptr, "barGlass"},
        {"Japanese line", defaults.EFontColor, nullptr, "barShade"},
        {"Chinese line", defaults.CFontColor, nullptr, "barTop"},
        {"Chinese line", defaults.CFontColor, nullptr, "barBottom"},
        {"Chinese line", defaults.CFontColor, nullptr, "barGlass"},
        {"Chinese line", defaults.CFontColor, nullptr, "barShade"},
        {"menu", {}, "menuText", "menu"},
        {"menu", {}, "menuText", "menuStrip"},
        {"menu selection", {}, "menuSelectText", "menuSelect"},
        {"button", {}, "buttonText", "buttonTop"},
        {"button", {}, "buttonText", "buttonBottom"},
        {"button", {}, "buttonText", "buttonGlass"},
        {"button", {}, "buttonText", "buttonShade"},
        {"button hover", {}, "buttonText", "buttonHoverTop"},
        {"button hover", {}, "buttonText", "buttonHoverBottom"},
        {"button pressed", {}, "buttonText", "buttonPressed"},
        {"window", {}, "windowText", "window"},
        {"window", {}, "windowText", "windowTop"},
        {"field", {}, "text", "base"},
        {"field", {}, "text", "alternateBase"},
        {"selection", {}, "highlightText", "highlight"},
        {"hint", {}, "tipText", "tip"},
        {"progress", {}, "text", "chunk"},
        {"progress", {}, "text", "chunkTop"},
        {"group title and column header", {}, "frameText", "frameTop"},
        {"group title and column header", {}, "frameText", "frameBottom"},
    };
    for (int n = 1; n <= SkinBook::kCount; ++n) {
        const SkinData s = skin(n);
        for (const auto& p : pairs) {
            const QColor text = p.text ? s.colour(QLatin1String(p.text)) : p.fixedText;
            const QColor background = s.colour(QLatin1String(p.background));
            ASSERT_TRUE(text.isValid() && background.isValid()) << n << " " << p.what;
            EXPECT_GE(contrast(text, background), 4.5)
                << "scheme " << n << ", " << p.what << ": " << text.name().toStdString() << " on "
                << background.name().toStdString();
        }
    }
}

TEST(Skins, StoredFormVersionsAndDamage)
{
    SkinData data;
    data.colours = {{QStringLiteral("window"), QColor(1, 2, 3)}, {QStringLiteral("text"), QColor(250, 251, 252)}};
    data.styleSheet = QStringLiteral("QMenu { color: red; }\n");
    const QByteArray stored = package::storeSkin(data.toBytes());
    const auto withVersion = [&](quint32 v) {
        QByteArray b = stored;
        qToLittleEndian<quint32>(v, b.data());
        return b;
    };
    const struct {
        QByteArray bytes;
        bool readable;
    } cases[] = {
        {withVersion(0), true},
        {withVersion(3), true},
        {withVersion(4), false},
        {stored.left(stored.size() - 1), false}, // shorter than its length
        {stored.left(6), false},
        {QByteArray(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(package::readStoredSkin(c.bytes).has_value(), c.readable);

    const std::optional<SkinData> back = SkinData::fromBytes(*package::readStoredSkin(stored));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->colours, data.colours);
    EXPECT_EQ(back->styleSheet, data.styleSheet);
    EXPECT_FALSE(SkinData::fromBytes("not a skin\n[sheet]\n"));
    EXPECT_FALSE(SkinData::fromBytes("Talvora skin\nwindow=nocolour\n[sheet]\n"));
}

// Every open window takes each new scheme, whichever came before (4 twice: also going back).
TEST(Skins, ApplyingRestylesEveryOpenWindow)
{
    QDialog tool, other;
    auto* menu = new QMenu(&tool);
    menu->addAction(QStringLiteral("听写句子"));
    tool.show();
    other.show();
    for (int n : {13, 4, 2, 9, 4}) {
        SCOPED_TRACE(n);
        const SkinData s = skin(n);
        applySkin(s);
        EXPECT_EQ(qApp->styleSheet(), s.styleSheet);
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), s.colour(QStringLiteral("window")));
        EXPECT_EQ(QApplication::palette().color(QPalette::Disabled, QPalette::Text), s.colour(QStringLiteral("disabledText")));
        for (QDialog* window : {&tool, &other}) {
            // The frame's side as the skin draws it.
            const QImage image = window->grab().toImage();
            EXPECT_EQ(image.pixelColor(0, image.height() / 2), s.colour(QStringLiteral("frameBottom")));
        }
        // Above the menu's bottom border: its background as the skin draws it.
        const QImage image = menu->grab().toImage();
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() - 2), s.colour(QStringLiteral("menu")));
    }
    qApp->setStyleSheet({});
    QApplication::setPalette(QPalette());
}

TEST(Skins, MenuOffersEverySchemeAsOneRadioGroup)
{
    QWidget owner;
    MainMenu menu(&owner);
    int chosen = 0;
    menu.setHandler(MenuCommand::Skin, [&](int tag, bool) { chosen = tag; });
    const QList<QAction*> items = menu.submenu(QStringLiteral("FaceMenu"))->actions();
    ASSERT_EQ(items.size(), SkinBook::kCount);
    for (int n = 1; n <= SkinBook::kCount; ++n) {
        EXPECT_EQ(items[n - 1]->text(), SkinBook::menuCaption(n));
        EXPECT_EQ(items[n - 1]->data().toInt(), n);
    }
    Settings s = Settings::defaults();
    for (int n : {4, 9, 19}) {
        s.NFaceIndex = n;
        menu.applySettings(s);
        for (QAction* a : items)
            EXPECT_EQ(a->isChecked(), a->data().toInt() == n) << n;
    }
    items[11]->trigger();
    EXPECT_EQ(chosen, 12);
    EXPECT_TRUE(items[11]->isChecked());
    EXPECT_FALSE(items[18]->isChecked());
}

TEST(Skins, HintsAndMessageBoxesTakeTheirOpacityAsTheyShow)
{
    WindowAlpha alpha;
    qApp->installEventFilter(&alpha);
    const struct {
        bool hintsOn;
        int hints;
        bool boxesOn;
        int boxes;
    } cases[] = {{true, 128, false, 200}, {false, 128, true, 200}, {true, 255, true, 166}};
    for (const auto& c : cases) {
        alpha.setHints(c.hintsOn, c.hints);
        alpha.setMessageBoxes(c.boxesOn, c.boxes);
        QMessageBox box;
        LxBalloonHint balloon;
        box.show();
        balloon.show();
        EXPECT_DOUBLE_EQ(box.windowOpacity(), c.boxesOn ? c.boxes / 255.0 : 1.0);
        EXPECT_DOUBLE_EQ(balloon.windowOpacity(), c.hintsOn ? c.hints / 255.0 : 1.0);
    }
    qApp->removeEventFilter(&alpha);
}
