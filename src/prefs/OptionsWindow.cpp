#include "prefs/OptionsWindow.h"

#include "prefs/FileSearch.h"
#include "support/TextTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace talvora {

namespace {

template <typename W>
W* named(W* widget, const char* name, const QString& hint = {})
{
    widget->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        widget->setToolTip(hint);
    return widget;
}

QPushButton* button(const char* name, const QString& caption, const QString& hint = {})
{
    auto* b = named(new QPushButton(caption), name, hint);
    b->setAutoDefault(false);
    return b;
}

// Rebuilds the list only when its texts changed, so a selection survives a refresh.
void setItems(QListWidget* list, const QStringList& items)
{
    QStringList now;
    for (int i = 0; i < list->count(); ++i)
        now << list->item(i)->text();
    if (now != items) {
        list->clear();
        list->addItems(items);
    }
}

void selectRow(QListWidget* list, int row)
{
    list->setCurrentRow(row);
    list->setToolTip(row >= 0 && row < list->count() ? list->item(row)->text() : QString());
}

QIcon swatch(const QColor& color)
{
    QPixmap p(16, 16);
    p.fill(color);
    QPainter(&p).drawRect(0, 0, 15, 15);
    return QIcon(p);
}

QGroupBox* group(const QString& title, QLayout* layout)
{
    auto* g = new QGroupBox(title);
    g->setLayout(layout);
    return g;
}

} // namespace

OptionsWindow::OptionsWindow(OptionsLogic& logic, OptionsPage page, std::function<bool(const QString&)> ask, QWidget* parent)
    : QDialog(parent)
    , m_logic(logic)
    , m_ask(std::move(ask))
{
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("选项设置"));
    m_pages = named(new QTabWidget, "SetPages");
    m_pages->addTab(named(scenePage(), "bsSkinTabSheet1"), QStringLiteral("情景对话"));
    m_pages->addTab(named(systemPage(), "bsSkinTabSheet3"), QStringLiteral("系统设置"));
    m_pages->addTab(named(appearancePage(), "bsSkinTabSheet2"), QStringLiteral("界面设置"));
    m_pages->addTab(named(musicPage(), "bsSkinTabSheet4"), QStringLiteral("背景音乐"));
    const bool effects = logic.program().windowEffects;
    if (effects)
        m_pages->addTab(named(translucencyPage(), "GZFaceTab"), QStringLiteral("高级界面设置"));

    m_agzFace = check("AGZFaceCHK", QStringLiteral("把高级界面设置应用到所有的窗口中"),
                      QStringLiteral("让软件中所有的窗口都支持高级界面设置"), &m_logic.agzFace);
    auto* ok = button("OKBtn", QStringLiteral("确定(&O)"));
    ok->setDefault(true);
    auto* cancel = button("CancelBtn", QStringLiteral("取消(&C)"));
    connect(ok, &QPushButton::clicked, this, [this] {
        m_logic.accept();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_agzFace);
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto showAgz = [this](int index) {
        m_agzFace->setVisible(index == static_cast<int>(OptionsPage::Translucency));
    };
    connect(m_pages, &QTabWidget::currentChanged, this, showAgz);
    sync();
    m_musicList->setCurrentRow(logic.program().settings.MusicIndex);
    m_pages->setCurrentIndex(static_cast<int>(page));
    showAgz(m_pages->currentIndex());
}

QCheckBox* OptionsWindow::check(const char* name, const QString& caption, const QString& hint, bool* value,
                                std::function<void(bool)> changed)
{
    auto* c = named(new QCheckBox(caption), name, hint);
    m_checks.append({c, value});
    if (!changed)
        changed = [value](bool on) { *value = on; };
    connect(c, &QCheckBox::toggled, this, [this, changed](bool on) {
        changed(on);
        sync();
    });
    return c;
}

void OptionsWindow::bindCombo(QComboBox* combo, const QString& label, std::function<void(int)> changed)
{
    auto hint = [combo, label] { combo->setToolTip(label + combo->currentText()); };
    connect(combo, &QComboBox::currentIndexChanged, this, [this, hint, changed](int index) {
        changed(index);
        sync();
        hint();
    });
    hint();
}

// ---- Pages. ----

QWidget* OptionsWindow::scenePage()
{
    m_bigScene = named(new QListWidget, "BigScene");
    m_smallScene = named(new QListWidget, "SmallScene");
    connect(m_bigScene, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        m_logic.clickBigScene(m_bigScene->row(item));
        sync();
    });
    connect(m_smallScene, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        m_logic.smallScene = m_smallScene->row(item);
        sync();
    });
    auto* big = new QVBoxLayout;
    big->addWidget(m_bigScene);
    auto* small = new QVBoxLayout;
    small->addWidget(m_smallScene);
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(group(QStringLiteral("大情景"), big), 1);
    layout->addWidget(group(QStringLiteral("小情景"), small), 1);
    return page;
}

QWidget* OptionsWindow::systemPage()
{
    OptionsLogic& l = m_logic;
    m_speed = named(new QComboBox, "AgentSuDu");
    m_speed->addItems(tx(Text::SpeedCaptions).split(u'|'));
    m_pitch = named(new QComboBox, "AgentYinDiao");
    m_pitch->addItems(tx(Text::PitchCaptions).split(u'|'));
    m_repeat = named(new QSpinBox, "AgentRepeat", QStringLiteral("每个句子朗读次数"));
    m_repeat->setRange(1, 10);
    m_interval = named(new QSpinBox, "AgentInterval", QStringLiteral("间隔多少时间朗读一个句子"));
    m_interval->setRange(1, 10);
    m_agentA = named(new QComboBox, "AgentA", QStringLiteral("卡通对话角色A"));
    m_agentB = named(new QComboBox, "AgentB", QStringLiteral("卡通对话角色B"));
    for (QComboBox* c : {m_agentA, m_agentB})
        c->addItems(l.program().characters);
    m_voiceA = named(new QComboBox, "AgentAFY");
    m_voiceB = named(new QComboBox, "AgentBFY");
    for (QComboBox* c : {m_voiceA, m_voiceB})
        c->addItems({QStringLiteral("男声"), QStringLiteral("女声")});

    bindCombo(m_speed, QStringLiteral("角色朗读速度："), [&l](int i) { l.setSpeed(i); });
    bindCombo(m_pitch, QStringLiteral("角色朗读音调："), [&l](int i) { l.setPitch(i); });
    bindCombo(m_voiceA, tx(Text::OptionsVoiceLabelA), [&l](int i) { l.setVoice(Speaker::A, i); });
    bindCombo(m_voiceB, tx(Text::OptionsVoiceLabelB), [&l](int i) { l.setVoice(Speaker::B, i); });
    connect(m_agentA, &QComboBox::currentIndexChanged, this, [this](int i) {
        m_logic.setCharacter(Speaker::A, i);
        sync();
    });
    connect(m_agentB, &QComboBox::currentIndexChanged, this, [this](int i) {
        m_logic.setCharacter(Speaker::B, i);
        sync();
    });
    connect(m_repeat, &QSpinBox::valueChanged, this, [&l](int v) { l.repeat = v; });
    connect(m_interval, &QSpinBox::valueChanged, this, [&l](int v) { l.intervalSeconds = v; });

    auto* reading = new QGridLayout;
    auto row = [reading](int r, int column, const QString& label, QWidget* control, const QString& unit = {}) {
        reading->addWidget(new QLabel(label), r, column * 3);
        reading->addWidget(control, r, column * 3 + 1);
        if (!unit.isEmpty())
            reading->addWidget(new QLabel(unit), r, column * 3 + 2);
    };
    row(0, 0, QStringLiteral("角色朗读速度："), m_speed);
    row(0, 1, QStringLiteral("每句朗读："), m_repeat, QStringLiteral("遍"));
    row(1, 0, QStringLiteral("角色朗读音调："), m_pitch);
    row(1, 1, QStringLiteral("间隔时间："), m_interval, QStringLiteral("秒"));
    row(2, 0, QStringLiteral("卡通对话角色A："), m_agentA);
    row(2, 1, QStringLiteral("角色A发音："), m_voiceA);
    row(3, 0, QStringLiteral("卡通对话角色B："), m_agentB);
    row(3, 1, QStringLiteral("角色B发音："), m_voiceB);
    auto* switches = new QHBoxLayout;
    switches->addWidget(check("AutoShowBalloon", QStringLiteral("显示对话泡泡"),
                              QStringLiteral("卡通对话角色朗读时显示对话泡泡"), &l.autoShowBalloon));
    switches->addWidget(check("AnimateAgent", QStringLiteral("动画卡通对话角色"),
                              QStringLiteral("卡通对话角色朗读句子时看着对方"), &l.animateAgent));
    switches->addWidget(check("AutoShowAgent", QStringLiteral("显示卡通对话角色"),
                              QStringLiteral("朗读时自动显示卡通对话角色"), &l.autoShowAgent));
    reading->addLayout(switches, 4, 0, 1, 6);

    struct Switch {
        const char* name;
        const char* caption;
        const char* hint;
        bool* value;
    };
    const Switch others[] = {
        {"AutoHide", "自动隐藏主窗口", "当主窗口为非焦点窗口或鼠标离开主窗口时就自动隐藏", &l.autoHide},
        {"AutoCiXing", "主窗口磁性停靠技术", "当主窗口靠近屏幕边缘时自动吸附在屏幕边缘上", &l.autoCiXing},
        {"AutoShowCWord", "主窗口显示中文解释", "在主窗口显示日文句子的中文解释", &l.autoShowCWord},
        {"AutoShowEWord", "主窗口显示日文句子", "在主窗口显示日文句子", &l.autoShowEWord},
        {"AutoCenter", "朗读时主窗口居中对齐", "朗读时主窗口与屏幕保持居中对齐", &l.autoCenter},
        {"AutoSelectScene", "自动切换情景对话", "读到最后一个句子时自动切换至下一组情景对话", &l.autoSelectScene},
        {"AutoSave", "自动保存学习进度", "退出软件时自动保存学习进度，下次再运行软件时会继续保存的学习进度", &l.autoSave},
        {"ShowFull", "主窗口显示完整中日文句子", "当句子很长无法正常显示时，主窗口以换行方式显示完整的中日文句子", &l.showFull},
    };
    auto* other = new QGridLayout;
    for (int i = 0; i < 8; ++i) {
        const Switch& s = others[i];
        std::function<void(bool)> changed;
        // One of the two lines always stays shown.
        if (s.value == &l.autoShowCWord || s.value == &l.autoShowEWord) {
            const bool chinese = s.value == &l.autoShowCWord;
            changed = [&l, chinese](bool on) { l.setLineShown(chinese, on); };
        }
        other->addWidget(check(s.name, QString::fromUtf8(s.caption), QString::fromUtf8(s.hint), s.value, changed), i / 2,
                         i % 2);
    }

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group(QStringLiteral("朗读设置"), reading));
    layout->addWidget(group(QStringLiteral("其它设置"), other));
    return page;
}

QWidget* OptionsWindow::appearancePage()
{
    m_faceSkin = named(new QListWidget, "FaceSkin");
    m_faceSkin->addItems(OptionsLogic::skinNames());
    connect(m_faceSkin, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int before = m_logic.skin;
        m_logic.clickSkin(m_faceSkin->row(item));
        sync();
        if (before != m_logic.skin && isVisible()) {
            // A new skin may change the dialog's size: back to the middle of the screen.
            adjustSize();
            move(screen()->availableGeometry().center() - rect().center());
        }
    });
    auto* skins = new QVBoxLayout;
    skins->addWidget(m_faceSkin);
    skins->addWidget(check("RandomFace", QStringLiteral("随机加载界面方案"), QStringLiteral("软件启动时随机加载界面方案"),
                           &m_logic.randomFace));
    auto* fonts = new QVBoxLayout;
    fonts->addWidget(linePanel(false));
    fonts->addWidget(linePanel(true));
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(group(QStringLiteral("界面方案"), skins));
    layout->addLayout(fonts, 1);
    return page;
}

QWidget* OptionsWindow::linePanel(bool chinese)
{
    LinePanel& p = m_lines[chinese ? 1 : 0];
    LineFont& line = chinese ? m_logic.chinese : m_logic.japanese;
    p.name = named(new QFontComboBox, chinese ? "CFontName" : "EFontName");
    p.name->setFontFilters(QFontComboBox::ScalableFonts);
    p.size = named(new QSpinBox, chinese ? "CFontSize" : "EFontSize", QStringLiteral("字体大小"));
    p.size->setRange(9, 16);
    p.color = named(new QToolButton, chinese ? "CFontColor" : "EFontColor",
                    chinese ? QStringLiteral("主窗口中文文字颜色") : QStringLiteral("主窗口日文文字颜色"));
    p.color->setPopupMode(QToolButton::MenuButtonPopup);
    auto* palette = new QMenu(p.color);
    palette->addAction(swatch(OptionsLogic::automaticColor(chinese)), tx(Text::OptionsAutomaticColor), this,
                       [this, chinese] { chooseColor(chinese, OptionsLogic::automaticColor(chinese)); });
    palette->addSeparator();
    for (Qt::GlobalColor c : {Qt::black, Qt::darkRed, Qt::darkGreen, Qt::darkYellow, Qt::darkBlue, Qt::darkMagenta,
                              Qt::darkCyan, Qt::darkGray, Qt::red, Qt::blue, Qt::magenta, Qt::white})
        palette->addAction(swatch(c), QColor(c).name(), this, [this, chinese, c] { chooseColor(chinese, c); });
    palette->addSeparator();
    palette->addAction(tx(Text::OptionsMoreColors), p.color, &QToolButton::click);
    p.color->setMenu(palette);
    connect(p.color, &QToolButton::clicked, this, [this, chinese, &line] {
        const QColor c = QColorDialog::getColor(line.color, this, QStringLiteral("选择颜色"));
        if (c.isValid())
            chooseColor(chinese, c);
    });
    p.preview = named(new QLabel(chinese ? QStringLiteral("预览") : QStringLiteral("やった")),
                      chinese ? "CFontPreview" : "EFontPreview");
    p.preview->setAlignment(Qt::AlignCenter);
    p.preview->setMinimumHeight(32);
    auto* reset = button(chinese ? "bsSkinSpeedButton6" : "bsSkinSpeedButton5", QStringLiteral("默认"),
                         QStringLiteral("恢复默认字体设置"));
    connect(reset, &QPushButton::clicked, this, [this, chinese] {
        m_logic.defaultFont(chinese);
        sync();
    });
    connect(p.name, &QFontComboBox::currentFontChanged, this, [this, &line](const QFont& f) {
        line.name = f.family();
        sync();
    });
    connect(p.size, &QSpinBox::valueChanged, this, [this, &line](int v) {
        line.size = v;
        sync();
    });

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("字体：")), 0, 0);
    grid->addWidget(p.name, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("大小：")), 1, 0);
    grid->addWidget(p.size, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("文字颜色：")), 1, 2);
    grid->addWidget(p.color, 1, 3);
    grid->addWidget(p.preview, 2, 0, 1, 3);
    grid->addWidget(reset, 2, 3);
    return group(chinese ? QStringLiteral("主窗口中文显示标签") : QStringLiteral("主窗口日文显示标签"), grid);
}

void OptionsWindow::chooseColor(bool chinese, const QColor& color)
{
    (chinese ? m_logic.chinese : m_logic.japanese).color = color;
    sync();
}

QWidget* OptionsWindow::musicPage()
{
    OptionsLogic& l = m_logic;
    m_musicFile = named(new QLineEdit, "MusicFileEdit");
    m_musicFile->setReadOnly(true);
    m_musicList = named(new QListWidget, "MusicList");
    m_musicList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(m_musicList, &QListWidget::itemClicked, this, [this] { MusicListClick(); });
    auto* add = button("AddBtn", QStringLiteral("增加"));
    auto* addDir = button("AddDirBtn", QStringLiteral("增加目录"), tx(Text::OptionsAddFolderHint));
    m_delBtn = button("DelBtn", QStringLiteral("删除"));
    auto* cls = button("ClsBtn", QStringLiteral("清空"));
    m_upBtn = button("UpBtn", QStringLiteral("上移"));
    m_downBtn = button("DownBtn", QStringLiteral("下移"));
    connect(add, &QPushButton::clicked, this, [this] { AddBtnClick(); });
    connect(addDir, &QPushButton::clicked, this, [this] { AddDirClick(); });
    connect(m_delBtn, &QPushButton::clicked, this, [this] {
        QList<int> rows;
        for (QListWidgetItem* item : m_musicList->selectedItems())
            rows << m_musicList->row(item);
        m_logic.removeMusic(rows);
        m_musicRow = -1;
        sync();
    });
    connect(cls, &QPushButton::clicked, this, [this] { ClsBtnClick(); });
    connect(m_upBtn, &QPushButton::clicked, this, [this] { moveMusic(-1); });
    connect(m_downBtn, &QPushButton::clicked, this, [this] { moveMusic(1); });
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {add, addDir, m_delBtn, cls, m_upBtn, m_downBtn})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* list = new QHBoxLayout;
    list->addWidget(m_musicList, 1);
    list->addLayout(buttons);

    auto* modes = new QGridLayout;
    modes->addWidget(check("RepeatPlay", QStringLiteral("循环播放背景音乐"), {}, &l.repeatPlay), 0, 0);
    modes->addWidget(check("AutoPlayMusic", QStringLiteral("启动时自动播放背景音乐"), {}, &l.autoPlayMusic), 0, 1);
    modes->addWidget(check("SinglePlay", QStringLiteral("单曲重复播放背景音乐"), {}, &l.singlePlay,
                           [&l](bool on) { l.setSinglePlay(on); }),
                     1, 0);
    modes->addWidget(check("RandomPlay", QStringLiteral("随机播放背景音乐"), {}, &l.randomPlay,
                           [&l](bool on) { l.setRandomPlay(on); }),
                     1, 1);
    m_musicVolume = named(new QSlider(Qt::Horizontal), "MusicVolume", tx(Text::OptionsMusicVolumeHint));
    m_musicVolume->setRange(0, 100);
    connect(m_musicVolume, &QSlider::valueChanged, this, [&l](int v) { l.musicVolume = v; });
    auto* volume = new QHBoxLayout;
    volume->addWidget(new QLabel(tx(Text::OptionsMusicVolume)));
    volume->addWidget(m_musicVolume, 1);

    auto* file = new QHBoxLayout;
    file->addWidget(new QLabel(QStringLiteral("音乐文件所在位置：")));
    file->addWidget(m_musicFile, 1);
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(file);
    layout->addWidget(group(QStringLiteral("播放列表"), list), 1);
    layout->addLayout(modes);
    layout->addLayout(volume);
    return page;
}

QWidget* OptionsWindow::translucencyPage()
{
    struct Panel {
        const char* title;
        const char* check;
        const char* checkHint;
        const char* slider;
        const char* sliderHint;
    };
    const Panel panels[] = {
        {"主窗口", "MainWindowTM", "以半透明方式显示主窗口", "MainWindowTMV", "主窗口透明度"},
        {"菜单", "MenuTM", "以半透明方式显示菜单", "MenuTMV", "菜单透明度"},
        {"提示信息", "HintTM", "以半透明方式显示提示信息", "HintTMV", "提示信息透明度"},
        {"消息窗口", "MessageWindowTM", "以半透明方式显示消息窗口", "MessageWindowTMV", "消息窗口透明度"},
    };
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    for (int i = 0; i < kTranslucentCount; ++i) {
        const Panel& p = panels[i];
        TranslucencyPanel t;
        auto* fade = new QCheckBox(QStringLiteral("渐显方式加载"));
        fade->setEnabled(false);
        t.on = named(new QCheckBox(QStringLiteral("半透明")), p.check, QString::fromUtf8(p.checkHint));
        t.value = named(new QSlider(Qt::Horizontal), p.slider, QString::fromUtf8(p.sliderHint));
        t.value->setRange(128, 255);
        t.labels = {new QLabel(QStringLiteral("透明度：")), new QLabel(QStringLiteral("不透明"))};
        auto changed = [this, i] {
            const TranslucencyPanel& panel = m_translucency[i];
            m_logic.setTranslucency(static_cast<Translucent>(i), panel.on->isChecked(), panel.value->value());
            sync();
        };
        connect(t.on, &QCheckBox::toggled, this, changed);
        connect(t.value, &QSlider::valueChanged, this, changed);
        auto* grid = new QGridLayout;
        grid->addWidget(fade, 0, 0, 1, 2);
        grid->addWidget(t.on, 0, 2);
        grid->addWidget(t.labels[0], 1, 0);
        grid->addWidget(t.value, 1, 1);
        grid->addWidget(t.labels[1], 1, 2);
        layout->addWidget(group(QString::fromUtf8(p.title), grid), i / 2, i % 2);
        m_translucency.append(t);
    }
    return page;
}

// ---- The music page. ----

void OptionsWindow::MusicListClick()
{
    if (m_musicList->count() == 0)
        return;
    m_musicRow = m_musicList->currentRow();
    syncMusicButtons();
}

void OptionsWindow::syncMusicButtons()
{
    const int count = m_musicList->count();
    const bool valid = m_musicRow >= 0 && m_musicRow < count;
    const QString path = valid ? m_logic.musicPaths.value(m_musicRow) : QString();
    m_musicFile->setText(path);
    m_musicFile->setToolTip(path);
    m_delBtn->setEnabled(valid);
    m_upBtn->setEnabled(valid && m_musicRow != 0);
    m_downBtn->setEnabled(valid && m_musicRow != count - 1);
}

void OptionsWindow::AddBtnClick()
{
    const QStringList files =
        QFileDialog::getOpenFileNames(this, QStringLiteral("打开文件"), {}, tx(Text::OptionsMusicFilter));
    m_logic.addMusic(files);
    sync();
}

void OptionsWindow::AddDirClick()
{
    QFileDialog dialog(this, QStringLiteral("选择文件夹"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("选择音乐文件所在的目录，软件会自动搜索并添加所有支持的音乐文件"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        addMusicFolder(dialog.selectedFiles().first());
}

void OptionsWindow::addMusicFolder(const QString& folder)
{
    QProgressDialog progress(tx(Text::OptionsSearching).arg(0), tx(Text::OptionsSearchCancel), 0, 0, this);
    progress.setWindowTitle(QStringLiteral("增加目录"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    QStringList found;
    TLxSF search;
    search.Cancelled = [&progress] { return progress.wasCanceled(); };
    search.OnFound = [&](const QString& path) {
        found << path;
        progress.setLabelText(tx(Text::OptionsSearching).arg(found.size()));
        progress.setValue(0);
    };
    for (const QString& mask : tx(Text::OptionsMusicMasks).split(u'|')) {
        search.Mask = mask;
        search.Search(folder);
    }
    m_logic.addMusic(found);
    sync();
}

void OptionsWindow::ClsBtnClick()
{
    QApplication::beep();
    if (!m_ask(tx(Text::OptionsClearPlaylistQuestion)))
        return;
    m_logic.clearMusic();
    m_musicRow = -1;
    sync();
}

void OptionsWindow::moveMusic(int step)
{
    m_musicRow = m_logic.moveMusic(m_musicRow, step);
    sync();
    m_musicList->clearSelection();
    m_musicList->setCurrentRow(m_musicRow);
}

// ---- Showing the values. ----

void OptionsWindow::sync()
{
    OptionsLogic& l = m_logic;
    setItems(m_bigScene, l.bigScenes);
    selectRow(m_bigScene, l.bigScene);
    setItems(m_smallScene, l.smallScenes);
    selectRow(m_smallScene, l.smallScene);

    const QSignalBlocker blockers[] = {QSignalBlocker(m_speed),  QSignalBlocker(m_pitch),  QSignalBlocker(m_repeat),
                                       QSignalBlocker(m_interval), QSignalBlocker(m_agentA), QSignalBlocker(m_agentB),
                                       QSignalBlocker(m_voiceA), QSignalBlocker(m_voiceB), QSignalBlocker(m_lines[0].name),
                                       QSignalBlocker(m_lines[0].size), QSignalBlocker(m_lines[1].name),
                                       QSignalBlocker(m_lines[1].size), QSignalBlocker(m_musicVolume)};
    m_speed->setCurrentIndex(l.speed);
    m_pitch->setCurrentIndex(l.pitch);
    m_repeat->setValue(l.repeat);
    m_interval->setValue(l.intervalSeconds);
    m_agentA->setCurrentIndex(l.characterA);
    m_agentB->setCurrentIndex(l.characterB);
    m_voiceA->setCurrentIndex(l.voiceA);
    m_voiceB->setCurrentIndex(l.voiceB);
    for (auto [box, value] : m_checks) {
        const QSignalBlocker block(box);
        box->setChecked(*value);
    }

    m_faceSkin->setCurrentRow(l.skin);
    for (bool chinese : {false, true}) {
        const LinePanel& p = m_lines[chinese ? 1 : 0];
        const LineFont& line = chinese ? l.chinese : l.japanese;
        p.name->setCurrentFont(QFont(line.name));
        p.size->setValue(line.size);
        p.color->setIcon(swatch(line.color));
        QFont font(line.name);
        font.setPointSize(line.size);
        p.preview->setFont(font);
        QPalette palette = p.preview->palette();
        palette.setColor(QPalette::WindowText, line.color);
        p.preview->setPalette(palette);
    }

    setItems(m_musicList, l.musicNames);
    m_musicVolume->setValue(l.musicVolume);
    syncMusicButtons();

    for (int i = 0; i < m_translucency.size(); ++i) {
        const TranslucencyPanel& t = m_translucency[i];
        const OptionsLogic::Translucency& value = l.translucency[static_cast<size_t>(i)];
        const QSignalBlocker a(t.on), b(t.value);
        t.on->setChecked(value.on);
        t.value->setValue(value.value);
        t.value->setEnabled(value.on);
        for (QLabel* label : t.labels)
            label->setEnabled(value.on);
    }
}

void OptionsWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_logic.isShown())
        m_logic.shown();
}

void OptionsWindow::done(int result)
{
    if (result != QDialog::Accepted)
        m_logic.undo();
    QDialog::done(result);
}

} // namespace talvora
