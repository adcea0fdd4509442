#pragma once
// The score ranking's two windows: the name entry that stores a finished test's result, and
// the ranking list ordered by score.
#include "tools/Ranking.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QTreeWidget;

namespace talvora {

class LxBalloonHint;

// TForm10: the stored results, ranked by score; a header click re-sorts them.
class RankingWindow : public QDialog {
    Q_OBJECT
public:
    RankingWindow(const QStringList& lines, QWidget* parent = nullptr);
    QTreeWidget* list() const { return m_list; }
    // The ranking file's lines; empty when it cannot be read.
    static QStringList readFile(const QString& path);

private:
    void fill();

    ranking::Table m_table;
    QTreeWidget* m_list;
};

// TForm11: the learner's name for a finished test.
class NameEntryWindow : public QDialog {
    Q_OBJECT
public:
    struct Storage {
        QString rankingFile;
        QString userName;
        std::function<void(const QString&)> saveUserName;
        // Shows the ranking after the result is stored (the ranking window by default).
        std::function<void(const QStringList& lines)> showRanking;
        std::function<void(const QString&)> showError;
    };

    NameEntryWindow(ranking::Result result, Storage storage, QWidget* parent = nullptr);
    QLineEdit* nameEdit() const { return m_name; }
    void OKBtnClick();

private:
    ranking::Result m_result;
    Storage m_storage;
    QLineEdit* m_name;
    LxBalloonHint* m_balloon;
};

} // namespace talvora
