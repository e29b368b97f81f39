#pragma once
// The questions the window asks the user (message boxes, file names, a line
// of text, the print dialog) go through one interface, so that tests can
// answer them. Message boxes asked for while a window paints are shown after
// the paint, never from inside it.
#include "framework/core/Prompt.h"

#include <QString>

class QPrinter;
class QWidget;

class IUiPrompts {
public:
    virtual ~IUiPrompts() = default;
    // Empty when cancelled. filter is a Qt name filter ("CorvinTab Files (*.plk)").
    virtual QString OpenFileName(QWidget* parent, const QString& title, const QString& folder,
                                 const QString& filter) = 0;
    virtual QString SaveFileName(QWidget* parent, const QString& title, const QString& path, const QString& filter) = 0;
    // A folder picker starting at folder; empty when cancelled (as it is
    // for prompts that do not answer it).
    virtual QString FolderName(QWidget* parent, const QString& title, const QString& folder)
    {
        (void)parent, (void)title, (void)folder;
        return {};
    }
    // The title prompt: true on OK with answer holding the text typed;
    // answer unchanged on Cancel.
    virtual bool GetText(QWidget* parent, const QString& prompt, QString& answer) = 0;
    // The slider prompt: a whole number from minimum to maximum; true on OK
    // with value set, value unchanged on Cancel.
    virtual bool GetNumber(QWidget* parent, const QString& title, int minimum, int maximum, int& value) = 0;
    // The system's print dialog on printer; true when the user prints.
    virtual bool PrintDialog(QWidget* parent, QPrinter& printer) = 0;
    // The system's page set-up dialog on printer (paper and orientation);
    // true after OK with printer holding the choice.
    virtual bool PageSetupDialog(QWidget* parent, QPrinter& printer);
};

// A filter of the form "Pictures|*.jpg;*.png|All|*.*||" as a Qt name
// filter ("Pictures (*.jpg *.png);;All (*.*)").
QString QtNameFilter(const QString& barFilter);

// The installed prompts (the Qt dialogs unless a test installed its own).
IUiPrompts& UiPrompts();
void SetUiPrompts(IUiPrompts* prompts);

// Message boxes on QMessageBox; install with SetPrompt.
class QtMessagePrompt : public IPrompt {
public:
    int MessageBox(const CString& text, const CString& caption, int buttons) override;
    void Beep(int kind) override;
};

// Marks a paint in progress for the lifetime of the object.
class PaintingScope {
public:
    PaintingScope();
    ~PaintingScope();
    PaintingScope(const PaintingScope&) = delete;
    PaintingScope& operator=(const PaintingScope&) = delete;
    static bool Active();
};
