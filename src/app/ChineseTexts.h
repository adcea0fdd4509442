#pragma once
// Qt's own texts in Chinese: its translation files for buttons and dialogs, the few file
// dialog texts those files lack, and Chinese dates ("12月14日", not "14 Dec").
class QApplication;

namespace talvora {

// Before the first window.
void installChineseTexts(QApplication& app);

} // namespace talvora
