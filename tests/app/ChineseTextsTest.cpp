#include "app/ChineseTexts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace talvora;

// The file dialogs list a folder's entries through QFileSystemModel: its type and date
// columns read "Folder" and "14 Dec 2026" unless the program supplies what Qt's Chinese
// translation lacks.
TEST(ChineseTexts, TheFileDialogsTypeAndDateColumnsAreChinese)
{
    installChineseTexts(*qApp);
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("课本")));
    QFile file(dir.filePath(QStringLiteral("note.zzq")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QFileSystemModel model;
    QSignalSpy loaded(&model, &QFileSystemModel::directoryLoaded);
    model.setRootPath(dir.path());
    ASSERT_TRUE(loaded.wait(5000));
    const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{2,}"));
    struct Case {
        const char* name;
        const char* type;
    };
    for (const Case c : {Case{"课本", "文件夹"}, Case{"note.zzq", "zzq 文件"}}) {
        const QModelIndex entry = model.index(dir.filePath(QString::fromUtf8(c.name)));
        ASSERT_TRUE(entry.isValid()) << c.name;
        EXPECT_EQ(model.data(entry.siblingAtColumn(2)).toString(), QString::fromUtf8(c.type)) << c.name;
        const QString date = model.data(entry.siblingAtColumn(3)).toString();
        EXPECT_FALSE(date.isEmpty()) << c.name;
        EXPECT_FALSE(date.contains(latinWord)) << c.name << ": " << date.toStdString();
    }
}
