#pragma once
// The window's side of the one prompt service (see Prompt.h): besides the
// questions every layer asks, those only the window asks (a folder, a line
// of text, a number, the print dialogs), with the window they belong to.
// Installed with SetPrompt; tests install their own answers. Message boxes
// asked for while a window paints are shown after the paint, never from
// inside it.
#include "framework/core/Prompt.h"

#include <QString>

class QPrinter;
class QWidget;

class IUiPrompts : public IPrompt {
public:
    // The file questions of the other layers, asked over the active window,
    // in the default file folder when they name none.
    CString ChooseFileToOpen(const CString& title, const CString& folder, const CString& filter) final;
    CString ChooseFileToSave(const CString& title, const CString& path, const CString& filter) final;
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

// The installed prompt when it answers the window's questions, otherwise
// the Qt dialogs.
IUiPrompts& UiPrompts();
// Where file questions that name no folder start (the program's pictures).
void SetDefaultFileFolder(const QString& folder);

// The Qt dialogs: message boxes on QMessageBox, file names on QFileDialog.
class QtPrompts : public IUiPrompts {
public:
    int MessageBox(const CString& text, const CString& caption, int buttons) override;
    void Beep(int kind) override;
    QString OpenFileName(QWidget* parent, const QString& title, const QString& folder, const QString& filter) override;
    QString SaveFileName(QWidget* parent, const QString& title, const QString& path, const QString& filter) override;
    QString FolderName(QWidget* parent, const QString& title, const QString& folder) override;
    bool GetText(QWidget* parent, const QString& prompt, QString& answer) override;
    bool GetNumber(QWidget* parent, const QString& title, int minimum, int maximum, int& value) override;
    bool PrintDialog(QWidget* parent, QPrinter& printer) override;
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
