/*
 * Saves a document using a temporary directory, starts the application with its path as an
 * argument and records the outcome, so tests check ok before using doc.
 */
#pragma once
// The application started with one saved document open, as from the
// command line.
#include "WindowFixtures.h"
#include "shell/CorvinTabApp.h"

#include <QStringList>
#include <QTemporaryDir>

#include <initializer_list>
#include <string>
#include <vector>

namespace window {

inline QStringList StartArgs(std::initializer_list<QString> rest)
{
    QStringList a{"corvintab", "--no-splash"};
    for (const QString& s : rest) a << s;
    return a;
}

struct OpenApp {
    explicit OpenApp(const std::string& name = "commands.plk", const std::vector<int>& sections = {6, 2}, int parts = 2)
    {
        path = SaveDocument(dir, name, sections, parts);
        ok = app.InitInstance(StartArgs({QString::fromStdString(path)}));
        // doc stays null when the start fails or leaves no document open.
        if (ok && !app.Documents().empty()) doc = app.Documents()[0];
    }
    // Members are destroyed in reverse order, so app goes before prompts and the directory is
    // removed last.
    QTemporaryDir dir;
    std::string path;
    ScriptedPrompts prompts;
    CCorvinTabApp app;
    bool ok = false;
    CPellarkDoc* doc = nullptr;
};

} // namespace window
