#pragma once
// The score ranking: the result line of the ranking file, its ten columns, the order of the
// ranking window and its ranks. Plain logic; the windows show it.
#include <QString>
#include <QStringList>

#include <vector>

namespace talvora::ranking {

// One finished test, fields 3 to 10 of the result line as ready texts.
struct Result {
    int score = 0;
    int questions = 0;
    int right = 0;
    int wrong = 0;
    int peeked = 0;
    QString test;
};

inline constexpr int kColumns = 10;
// The window shows the rank in place of the date and the date after the last column.
inline constexpr int kShownColumns = kColumns + 1;
inline constexpr int kDateColumn = kColumns;

// The ten fields joined by the separator. A field is cleaned of the separator, so no name
// or title can shift the fields after it.
QString resultLine(const QString& dateTime, const QString& name, const Result& result);

// The ten columns of a line: a short line leaves the middle columns empty and puts its rest
// in the last; surplus fields stay in the last column, separators included.
QStringList columns(const QString& line);

// The rows of the ranking window with their ranks, sorted as its header clicks say.
class Table {
public:
    struct Row {
        QStringList columns; // kShownColumns: column 0 shows the rank, the last the date
        int rank = 0;
    };

    // Reads the lines, orders them by score (highest first) and numbers them.
    explicit Table(const QStringList& lines);

    const std::vector<Row>& rows() const { return m_rows; }
    // A header click: the shared direction toggle flips and the rows are sorted by `column`.
    void clickHeader(int column);
    // The hint of a row: one "label value" line per shown column.
    QString rowHint(int row) const;

private:
    std::vector<Row> m_rows;
    bool m_toggle = false;
};

} // namespace talvora::ranking
