#pragma once
// The About box: the program's name and version, what it is for, the licences of what it
// ships and where its speech comes from, where the learner's files are, and a link to the
// local help page.
#include <QDialog>

namespace talvora {

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    // `helpFile` is the local help page the link opens; the box names the settings file and the
    // folder of the learner's own files.
    AboutWindow(const QString& helpFile, const QString& settingsFile, const QString& userFolder,
                QWidget* parent = nullptr);
};

} // namespace talvora
