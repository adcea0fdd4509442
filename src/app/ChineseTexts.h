#pragma once
// Qt's own texts in Chinese: its translation files for buttons and dialogs, the few file
// dialog texts those files lack, and Chinese as the default locale of the program's own
// dates and numbers.
class QApplication;

namespace talvora {

// Before the first window.
void installChineseTexts(QApplication& app);

} // namespace talvora
