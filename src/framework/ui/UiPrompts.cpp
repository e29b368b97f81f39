/*
 * Answers the program's questions with modal Qt dialogs, converting between CString and QString at
 * the boundary. Callers reach the current answerer through UiPrompts(). File questions from other
 * layers go through the two Choose functions, which supply a start folder and a Qt filter and then
 * call the virtual OpenFileName or SaveFileName, so an installed replacement is asked too. Two
 * pieces of state are shared: the default folder, and a count of paints in progress that
 * MessageBox checks before it opens a box.
 */
#include "framework/ui/UiPrompts.h"

#include "framework/ui/QtStrings.h"
#include "framework/ui/TempoDlg.h"
#include "framework/ui/TitlePrompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QTimer>

#include <algorithm>

namespace {

// A count rather than a flag, so scopes can nest: when an inner one ends it goes from 2 to 1, and
// Active() stays true until the outer one ends.
int g_painting = 0;

// Built on first use, so it can be set or read even while other files' statics are still being
// constructed.
QString& DefaultFolder()
{
    static QString folder;
    return folder;
}

QMessageBox::StandardButtons ButtonsFor(int buttons)
{
    switch (buttons) {
    case kPromptOkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case kPromptYesNo: return QMessageBox::Yes | QMessageBox::No;
    case kPromptYesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    default: return QMessageBox::Ok;
    }
}

// The default covers the one-button box, so a caller that only informs gets kAnswerOk.
int AnswerFor(int button)
{
    switch (button) {
    case QMessageBox::Cancel: return kAnswerCancel;
    case QMessageBox::Yes: return kAnswerYes;
    case QMessageBox::No: return kAnswerNo;
    default: return kAnswerOk;
    }
}

} // namespace

bool IUiPrompts::PageSetupDialog(QWidget* parent, QPrinter& printer)
{
    QPageSetupDialog dialog(&printer, parent);
    dialog.setWindowTitle("Page Setup");
    return dialog.exec() == QDialog::Accepted;
}

CString IUiPrompts::ChooseFileToOpen(const CString& title, const CString& folder, const CString& filter)
{
    const QString start = folder.IsEmpty() ? DefaultFolder() : ToQString(folder);
    return ToCString(
        OpenFileName(QApplication::activeWindow(), ToQString(title), start, QtNameFilter(ToQString(filter))));
}

CString IUiPrompts::ChooseFileToSave(const CString& title, const CString& path, const CString& filter)
{
    const QString start = path.IsEmpty() ? DefaultFolder() : ToQString(path);
    return ToCString(
        SaveFileName(QApplication::activeWindow(), ToQString(title), start, QtNameFilter(ToQString(filter))));
}

// The pointer form of the cast gives null, not an exception, when the installed prompt is a plain
// IPrompt. The lookup runs on each call, so a prompt installed later is picked up as long as
// callers don't hold on to the reference.
IUiPrompts& UiPrompts()
{
    static QtPrompts qt;
    auto* installed = dynamic_cast<IUiPrompts*>(&Prompt());
    return installed ? *installed : qt;
}

void SetDefaultFileFolder(const QString& folder)
{
    DefaultFolder() = folder;
}

QString QtPrompts::OpenFileName(QWidget* parent, const QString& title, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

QString QtPrompts::SaveFileName(QWidget* parent, const QString& title, const QString& path, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, title, path, filter);
}

QString QtPrompts::FolderName(QWidget* parent, const QString& title, const QString& folder)
{
    return QFileDialog::getExistingDirectory(parent, title, folder);
}

bool QtPrompts::GetText(QWidget* parent, const QString& prompt, QString& answer)
{
    TitlePrompt dialog(parent);
    dialog.m_prompt = prompt;
    dialog.m_answer = answer;
    if (!dialog.RunDialog()) return false;
    answer = dialog.m_answer;
    return true;
}

bool QtPrompts::GetNumber(QWidget* parent, const QString& title, int minimum, int maximum, int& value)
{
    CTempoDlg dialog(parent);
    dialog.m_caption = title;
    dialog.m_minimum = minimum;
    dialog.m_maximum = maximum;
    dialog.m_value = value;
    // About ten ticks across the range: 20 to 300 gives one every 28. A range under 10 would
    // divide to 0, hence the floor of 1.
    dialog.m_tickFrequency = std::max(1, (maximum - minimum) / 10);
    if (dialog.exec() != QDialog::Accepted) return false;
    value = dialog.m_value;
    return true;
}

bool QtPrompts::PrintDialog(QWidget* parent, QPrinter& printer)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void QtPrompts::Beep(int)
{
    QApplication::beep();
}

int QtPrompts::MessageBox(const CString& text, const CString& caption, int buttons)
{
    // Local copies, because the deferred box below captures them by value and runs after this call
    // has returned.
    const QString t = ToQString(text);
    const QString c = caption.IsEmpty() ? QApplication::applicationName() : ToQString(caption);
    if (PaintingScope::Active()) {
        // A modal box inside a paint would repaint into itself: tell the user
        // afterwards, and answer as a cancel would.
        QTimer::singleShot(0, qApp, [t, c] { QMessageBox::information(QApplication::activeWindow(), c, t); });
        // The deferred box has only an OK button, since its answer could no longer reach the
        // caller. A yes/no question has no cancel, so it gets No.
        return buttons == kPromptOk ? kAnswerOk : buttons == kPromptYesNo ? kAnswerNo : kAnswerCancel;
    }
    return AnswerFor(QMessageBox::information(QApplication::activeWindow(), c, t, ButtonsFor(buttons)));
}

PaintingScope::PaintingScope()
{
    ++g_painting;
}
PaintingScope::~PaintingScope()
{
    --g_painting;
}
bool PaintingScope::Active()
{
    return g_painting > 0;
}

// Takes the parts in pairs, a name and then its patterns. "Text (*.txt)|*.txt;*.log||" splits into
// four parts: the first pair gives "Text (*.txt *.log)" and the empty third part ends the loop.
// Text without a bar has no pair and gives an empty filter.
QString QtNameFilter(const QString& barFilter)
{
    const QStringList parts = barFilter.split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString name = parts[i].trimmed();
        if (name.isEmpty()) break;
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& p : patterns) p = p.trimmed();
        // The description already names its patterns in brackets or not.
        const QString base = name.contains('(') ? name.left(name.indexOf('(')).trimmed() : name;
        // Both arguments go in one arg() call, so a "%2" inside the name is not taken for the
        // second placeholder.
        filters << QString("%1 (%2)").arg(base, patterns.join(' '));
    }
    return filters.join(";;");
}
