#pragma once
// The About box: the program's name and version, what it is for, the licences of what it
// ships and where its speech comes from, and a link to the local help page.
#include <QDialog>

namespace talvora {

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    // `helpFile` is the local help page the link opens.
    explicit AboutWindow(const QString& helpFile, QWidget* parent = nullptr);
};

} // namespace talvora
