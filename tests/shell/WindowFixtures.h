#pragma once
// Answers for the window's questions, and small documents to show.
#include "document/doc/PellarkDoc.h"
#include "document/ui/DocumentWizard.h"
#include "framework/core/Shell.h"
#include "framework/ui/QtStrings.h"
#include "framework/ui/UiPrompts.h"
#include "support/ModalDialogs.h"
#include "support/ScoreBuilder.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QString>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace window {

// Records every message and answers from a queue (OK, then No, when empty).
class ScriptedPrompts : public IUiPrompts {
public:
    ScriptedPrompts() { SetPrompt(this); }
    ~ScriptedPrompts() override { SetPrompt(nullptr); }
    int MessageBox(const CString& text, const CString&, int buttons) override
    {
        messages.push_back(text.ToUtf8());
        if (!answers.empty()) {
            const int a = answers.front();
            answers.pop_front();
            return a;
        }
        return buttons == kPromptOk ? kAnswerOk : kAnswerNo;
    }
    void Beep(int kind) override { beeps.push_back(kind); }
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return Next(); }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return Next(); }
    QString FolderName(QWidget*, const QString& title, const QString& folder) override
    {
        captions.push_back(title);
        shown.push_back(folder);
        return Next();
    }
    bool GetText(QWidget*, const QString& prompt, QString& answer) override
    {
        captions.push_back(prompt);
        shown.push_back(answer);
        if (files.empty()) return false;
        answer = Next();
        return true;
    }
    bool GetNumber(QWidget*, const QString& title, int minimum, int maximum, int& value) override
    {
        captions.push_back(title);
        ranges.push_back({minimum, maximum});
        if (numbers.empty()) return false;
        value = numbers.front();
        numbers.pop_front();
        return true;
    }
    // Prints to the next file of `files` as PDF; no file: cancelled.
    bool PrintDialog(QWidget*, QPrinter& printer) override
    {
        const QString file = Next();
        if (file.isEmpty()) return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    }

    QString Next()
    {
        if (files.empty()) return QString();
        QString f = files.front();
        files.pop_front();
        return f;
    }

    std::vector<std::string> messages;
    std::vector<int> beeps; // the kinds of the sounds of refused edits
    std::deque<int> answers;
    std::deque<QString> files; // file names and typed texts, in order
    std::deque<int> numbers;   // answers of the number prompt
    std::vector<QString> captions, shown;
    std::vector<std::pair<int, int>> ranges;
};

// Records what the desktop is asked to open, and opens nothing.
struct RecordingShell : IShell {
    RecordingShell() { SetShell(this); }
    ~RecordingShell() override { SetShell(nullptr); }
    bool Open(const CString& target) override
    {
        opened.push_back(ToQString(target));
        return true;
    }
    std::vector<QString> opened;
};

// A section of `systems` systems of four bars each, in `parts` parts.
inline void BuildSection(CSystemArray& s, int systems, int parts)
{
    std::vector<std::string> texts(static_cast<size_t>(systems), scorebuild::Bars(4));
    scorebuild::Build(s, texts);
    for (int p = 1; p < parts; ++p) {
        auto* def = new CInstrumentDlg;
        def->AddStaff();
        s.AddInstrument(def);
    }
    // Staff notation throughout, whatever a new staff shows.
    for (int d = 0; d < s.m_definitions.GetSize(); ++d)
        for (int k = 0; k < s.GetDefinition(d)->GetStaffCount(); ++k) s.GetDefinition(d)->GetStaff(k)->m_tablature = 0;
    for (CStaveArray* system : s)
        for (CInstrument* part : *system)
            for (CClef* staff : *part) staff->m_tablature = 0;
}

// Writes a document of the given sections (systems each) to path.
// doc with one section of that many systems and parts, made current.
inline CSystemArray& AddCurrentSection(CPellarkDoc& doc, int systems, int parts)
{
    auto* section = new CSystemArray;
    BuildSection(*section, systems, parts);
    doc.m_sections.Add(section);
    doc.m_sections.m_current = doc.m_sections.GetSize() - 1;
    return *section;
}

inline bool SaveDocumentAt(const std::string& path, const std::vector<int>& sections, int parts = 1,
                           int systemsPerPage = 8)
{
    CPellarkDoc doc;
    for (int systems : sections) {
        auto* s = new CSystemArray;
        BuildSection(*s, systems, parts);
        s->m_stavesPerPage = systemsPerPage;
        doc.m_sections.Add(s);
    }
    doc.m_sections.m_current = 0;
    doc.m_settings.m_pageSettings.m_systemsPerPage = systemsPerPage;
    return doc.OnSaveDocument(path);
}

inline std::string SaveDocument(const QTemporaryDir& dir, const std::string& name, const std::vector<int>& sections,
                                int parts = 1, int systemsPerPage = 8)
{
    const std::string path = (dir.path() + "/" + QString::fromStdString(name)).toStdString();
    SaveDocumentAt(path, sections, parts, systemsPerPage);
    return path;
}

// The next new-document wizard goes to its section page and finishes, as
// a user who takes what it offers.
inline void FinishNextWizard()
{
    modal::WhenShown<CDocumentWizard>([](CDocumentWizard& w) {
        w.Next();
        w.Finish();
    });
}

// The item of menu, or of one of its submenus, whose name (its text
// without "&" and "...") is name.
inline QAction* FindMenuItem(QMenu* menu, const QString& name)
{
    for (QAction* a : menu->actions()) {
        if (a->menu()) {
            if (QAction* found = FindMenuItem(a->menu(), name)) return found;
            continue;
        }
        if (QString(a->text()).remove('&').remove("...") == name) return a;
    }
    return nullptr;
}

// Every item of the menu bar's menus and their submenus.
inline std::set<QAction*> AllMenuItems(QMenuBar* bar)
{
    std::set<QAction*> items;
    std::function<void(QMenu*)> walk = [&](QMenu* m) {
        for (QAction* item : m->actions())
            if (item->menu())
                walk(item->menu());
            else
                items.insert(item);
    };
    for (QAction* top : bar->actions())
        if (top->menu()) walk(top->menu());
    return items;
}

// Saves a document of the one section s (the document takes it) as dir/name.
inline std::string SaveSectionDocument(const QTemporaryDir& dir, CSystemArray* s, const std::string& name)
{
    CPellarkDoc doc;
    doc.m_sections.Add(s);
    doc.m_sections.m_current = 0;
    const std::string path = (dir.path() + "/" + QString::fromStdString(name)).toStdString();
    EXPECT_TRUE(doc.OnSaveDocument(path));
    return path;
}

// Equal bytes, or where they first differ.
inline ::testing::AssertionResult SameBytes(const std::string& a, const std::string& b)
{
    if (a == b) return ::testing::AssertionSuccess();
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    const size_t from = i < 40 ? 0 : i - 40;
    return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size() << ", first difference at " << i
                                         << ":\n"
                                         << ::testing::PrintToString(a.substr(from, 100)) << "\n"
                                         << ::testing::PrintToString(b.substr(from, 100));
}

// The bytes a save of doc would write, without binding doc to a file.
inline std::string DocumentBytes(CPellarkDoc& doc)
{
    std::vector<BYTE> bytes;
    {
        CArchive ar(CArchive::store, bytes);
        doc.Serialize(ar);
        ar.Flush();
    }
    return std::string(bytes.begin(), bytes.end());
}

} // namespace window
