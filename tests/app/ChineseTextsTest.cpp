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

// The file dialogs list a folder's entries through QFileSystemModel: its type column reads
// "Folder" unless the program supplies what Qt's Chinese translation lacks.
TEST(ChineseTexts, TheFileDialogsTypeColumnIsChinese)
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
    for (const char* name : {"课本", "note.zzq"}) {
        const QModelIndex entry = model.index(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(entry.isValid()) << name;
        const QString type = model.data(entry.siblingAtColumn(2)).toString();
        EXPECT_FALSE(type.isEmpty()) << name;
        EXPECT_FALSE(type.contains(latinWord)) << name << ": " << type.toStdString();
    }
    EXPECT_EQ(model.data(model.index(dir.filePath(QStringLiteral("课本"))).siblingAtColumn(2)).toString(),
              QStringLiteral("文件夹"));
}
