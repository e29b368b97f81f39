#pragma once
// The "Templates" pane (document templates over instrument templates) and
// the "Sections" pane (the active document's sections over the current
// section's facsimiles): one list class with a caption and a toolbar; what
// its buttons and its activation (Enter or a double click) do depends on
// which list it is.
#include "framework/ui/CommandRouter.h"

#include <QDockWidget>
#include <QWidget>

#include <functional>

class CCorvinTabApp;
class CMainFrame;
class CPellarkView;
class QLabel;
class QListWidget;
class QSplitter;
class QToolBar;

class CTemplateListPane : public QWidget {
public:
    static constexpr int kSections = 59432;
    static constexpr int kFacsimiles = 59433;
    static constexpr int kDocumentTemplates = 59434;
    static constexpr int kInstruments = 59435;

    CTemplateListPane(int listId, const QString& caption, QWidget* parent = nullptr);

    int ListId() const { return m_listId; }
    QListWidget* List() const { return m_list; }
    QToolBar* ToolBar() const { return m_toolbar; }
    QLabel* Caption() const { return m_caption; }
    // Enter or a double click in the list.
    std::function<void()> onActivate;

private:
    int m_listId;
    QLabel* m_caption = nullptr;
    QToolBar* m_toolbar = nullptr;
    QListWidget* m_list = nullptr;
};

// Splits a two-row splitter half and half the first time the pane it is in
// has a height (sized keeps that it was done, so the user's dragging holds
// after that); neither row below minimum.
void SplitInHalvesOnce(QSplitter& splitter, bool& sized, int paneHeight, int minimum);

// A pane of two lists, one above the other; the upper row starts at half
// the height and never shrinks below 25 pixels.
class CSplitTemplatesPane : public QDockWidget, public CCmdTarget {
public:
    static constexpr int kMinimumRow = 25;

    CSplitTemplatesPane(const QString& caption, CTemplateListPane* upper, CTemplateListPane* lower,
                        QWidget* parent = nullptr);

    CTemplateListPane* Upper() const { return m_upper; }
    CTemplateListPane* Lower() const { return m_lower; }
    QSplitter* Splitter() const { return m_splitter; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QSplitter* m_splitter = nullptr;
    CTemplateListPane* m_upper = nullptr;
    CTemplateListPane* m_lower = nullptr;
    bool m_sized = false;
};

// The document and instrument templates, with their commands.
class CTemplatesPane : public CSplitTemplatesPane {
public:
    CTemplatesPane(CCorvinTabApp& app, CMainFrame& frame);

    CTemplateListPane* Templates() const { return Upper(); }
    CTemplateListPane* Instruments() const { return Lower(); }
    void RefillTemplates();
    void RefillInstruments();

    void ActivateTemplate();
    void ActivateInstrument();

private:
    void RegisterCommands();
    bool HasView() const;
    bool HasTemplateSelection() const;
    bool HasInstrumentSelection() const;
    QString SelectedTemplate() const;
    int SelectedInstrument() const;
    void OnCreateNewFile();
    void OnApplyTemplate();
    void OnDeleteTemplate();
    void OnSaveAsTemplate();
    void OnListTemplates();
    void OnEditInstrument();
    void OnImportInstrument();
    void OnSaveSectionInstrument();
    void OnReplaceInstrument();
    void OnDeleteInstrument();
    void OnListInstruments();
    void OnSelectInstrumentDatabase();

    CCorvinTabApp& m_app;
    CMainFrame& m_frame;
};

// The active document's sections and the current section's facsimiles;
// its two lists are the ones the document fills and the view reads.
class CSectionsPane : public CSplitTemplatesPane {
public:
    CSectionsPane(CCorvinTabApp& app, CMainFrame& frame);

    CTemplateListPane* Sections() const { return Upper(); }
    CTemplateListPane* Facsimiles() const { return Lower(); }
    // Both lists as the active document has them now.
    void Sync();

private:
    void RegisterCommands();
    bool HasFacsimileSelection() const;
    void OnOpenFacsimile();
    void OnRemoveFacsimile();

    CCorvinTabApp& m_app;
    CMainFrame& m_frame;
};
