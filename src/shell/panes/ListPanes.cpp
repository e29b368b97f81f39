/*
 * Builds two dock panes, each with two captioned lists one above the other, and carries out the
 * commands that act on the chosen rows. A list reports activation through its onActivate callback,
 * which the owning pane sets, while the other actions arrive as commands registered with the
 * router. Handlers read the selection and the active view at the moment they run, pass the work to
 * the application, view or document, and then refill the list where its contents may have changed.
 * Row numbers serve as indexes into the underlying data, so a list has to be kept in step with
 * what it shows.
 */
#include "shell/panes/ListPanes.h"

#include "framework/core/Prompt.h"
#include "framework/ui/CommandIds.h"
#include "shell/CorvinTabApp.h"
#include "shell/MainFrame.h"
#include "view/ui/PellarkView.h"
#include "view/ui/SectionListBoxes.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QResizeEvent>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr int kCaptionHeight = 25;

std::string Utf8Path(const QString& path)
{
    return path.toUtf8().toStdString();
}

} // namespace

CTemplateListPane::CTemplateListPane(int listId, const QString& caption, QWidget* parent)
    : QWidget(parent), m_listId(listId)
{
    // The id makes the widget names distinct between lists: the document templates get
    // "List59434", "ListToolBar59434" and "ListBox59434".
    setObjectName(QString("List%1").arg(listId));
    setWindowTitle(caption);
    setAccessibleName(caption);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    m_caption = new QLabel(caption, this);
    m_caption->setFixedHeight(kCaptionHeight);
    m_caption->setAccessibleName(caption);
    m_toolbar = new QToolBar(caption, this);
    m_toolbar->setObjectName(QString("ListToolBar%1").arg(listId));
    m_toolbar->setAccessibleName(caption);
    m_toolbar->setIconSize(QSize(16, 16));
    m_list = new QListWidget(this);
    m_list->setObjectName(QString("ListBox%1").arg(listId));
    m_list->setAccessibleName(caption);
    m_list->setFont(QApplication::font());
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(m_caption);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_list, 1);
    // Enter and a double click both activate an item.
    connect(m_list, &QListWidget::itemActivated, this, [this] {
        // Looked up at activation, so the owner can set the callback after construction; while it
        // is empty, activation does nothing.
        if (onActivate) onActivate();
    });
}

CSplitTemplatesPane::CSplitTemplatesPane(const QString& caption, CTemplateListPane* upper, CTemplateListPane* lower,
                                         QWidget* parent)
    : QDockWidget(caption, parent), CCmdTarget(CommandScope::kPane), m_upper(upper), m_lower(lower)
{
    setAccessibleName(caption);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    m_splitter = new QSplitter(Qt::Vertical, this);
    // Together with the minimum heights below, this stops either list from being dragged out of
    // sight.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(upper);
    m_splitter->addWidget(lower);
    upper->setMinimumHeight(kMinimumRow);
    lower->setMinimumHeight(kMinimumRow);
    // Provisional sizes, replaced by real halves at the first resize that has a height.
    m_splitter->setSizes({200, 200});
    setWidget(m_splitter);
}

void SplitInHalvesOnce(QSplitter& splitter, bool& sized, int paneHeight, int minimum)
{
    // A resize without a height returns before the flag is set, so it does not use up the single
    // split.
    if (sized || paneHeight <= 0) return;
    sized = true;
    // The pane height only decides whether to split; the halves come from the splitter's own
    // height, which leaves out the dock's title bar. A height of 401 gives 200 and 201, while 40
    // asks for 25 and 25 because of the minimum.
    const int total = splitter.height();
    const int upper = std::max(total / 2, minimum);
    splitter.setSizes({upper, std::max(total - upper, minimum)});
}

void CSplitTemplatesPane::resizeEvent(QResizeEvent* e)
{
    QDockWidget::resizeEvent(e);
    SplitInHalvesOnce(*m_splitter, m_sized, e->size().height(), kMinimumRow);
}

// ---- Templates ---------------------------------------------------------------

CTemplatesPane::CTemplatesPane(CCorvinTabApp& app, CMainFrame& frame)
    : CSplitTemplatesPane("Templates",
                          new CTemplateListPane(CTemplateListPane::kDocumentTemplates, "Document Templates"),
                          new CTemplateListPane(CTemplateListPane::kInstruments, "Instruments"), &frame),
      m_app(app), m_frame(frame)
{
    setObjectName("TemplatesPane");
    // Activation calls these methods directly rather than through the registered commands, so it
    // does not depend on the HasView condition. That is how a double click can create a document
    // when none is open.
    Templates()->onActivate = [this] { ActivateTemplate(); };
    Instruments()->onActivate = [this] { ActivateInstrument(); };
    RegisterCommands();
    RefillTemplates();
    RefillInstruments();
}

// HasView is the condition for all of these commands, and it says nothing about the selection. The
// handlers that need a chosen row therefore test for it themselves.
void CTemplatesPane::RegisterCommands()
{
    using P = CTemplatesPane;
    Register(cmd::kCreateFromTemplate, &P::OnCreateNewFile, &P::HasView);
    Register(cmd::kApplyTemplateFromList, &P::OnApplyTemplate, &P::HasView);
    Register(cmd::kDeleteTemplateFile, &P::OnDeleteTemplate, &P::HasView);
    Register(cmd::kSaveAsTemplateFromList, &P::OnSaveAsTemplate, &P::HasView);
    Register(cmd::kListTemplateFiles, &P::OnListTemplates, &P::HasView);
    Register(cmd::kEditInstrumentTemplate, &P::OnEditInstrument, &P::HasView);
    Register(cmd::kImportInstrumentTemplate, &P::OnImportInstrument, &P::HasView);
    Register(cmd::kSaveSectionInstrument, &P::OnSaveSectionInstrument, &P::HasView);
    Register(cmd::kReplaceInstrumentTemplate, &P::OnReplaceInstrument, &P::HasView);
    Register(cmd::kDeleteInstrumentTemplate, &P::OnDeleteInstrument, &P::HasView);
    Register(cmd::kListInstrumentTemplates, &P::OnListInstruments, &P::HasView);
    Register(cmd::kSelectInstrumentDatabase, &P::OnSelectInstrumentDatabase, &P::HasView);
}

bool CTemplatesPane::HasView() const
{
    return m_frame.ActiveView() != nullptr;
}

// The current item can stay current after it is deselected, so both are checked. The text returned
// is the file name relative to the templates folder; an empty string means nothing is chosen.
QString CTemplatesPane::SelectedTemplate() const
{
    QListWidgetItem* item = Templates()->List()->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

// The row is handed on as the index into the instrument database, so the list must be in the same
// order as the database. Returns -1 when nothing is selected.
int CTemplatesPane::SelectedInstrument() const
{
    QListWidgetItem* item = Instruments()->List()->currentItem();
    return item && item->isSelected() ? Instruments()->List()->row(item) : -1;
}

void CTemplatesPane::RefillTemplates()
{
    m_app.FillTemplateList(Templates()->List());
}

void CTemplatesPane::RefillInstruments()
{
    m_app.FillInstrumentList(Instruments()->List());
}

void CTemplatesPane::ActivateTemplate()
{
    // No open document is needed for a new one.
    const QString name = SelectedTemplate();
    if (name.isEmpty()) return;
    m_app.OpenFromTemplate(QDir(m_app.m_templatesFolder).filePath(name));
}

void CTemplatesPane::ActivateInstrument()
{
    CPellarkView* view = m_frame.ActiveView();
    const int index = SelectedInstrument();
    if (!view || index < 0) return;
    // The last argument is the one difference from the call in OnReplaceInstrument(), which passes
    // true.
    view->ApplyInstrumentTemplate(index, m_app.m_instrumentDatabase, false);
}

void CTemplatesPane::OnCreateNewFile()
{
    ActivateTemplate();
}

void CTemplatesPane::OnApplyTemplate()
{
    CPellarkView* view = m_frame.ActiveView();
    const QString name = SelectedTemplate();
    if (!view || name.isEmpty()) return;
    view->GetDocument()->ApplyTemplate(Utf8Path(QDir(m_app.m_templatesFolder).filePath(name)));
}

void CTemplatesPane::OnDeleteTemplate()
{
    const QString name = SelectedTemplate();
    if (name.isEmpty()) {
        QApplication::beep();
        return;
    }
    // The UTF-8 bytes behind constData() last until the end of this statement, so the pointer must
    // not be kept for later.
    const CString question = CString::Formatted(
        "This operation will completely delete the template file %s from your system.\nOK to proceed?",
        name.toUtf8().constData());
    // An answer other than Yes leaves both the file and the list entry alone.
    if (ShowMessage(question, CString(), kPromptYesNo) != kAnswerYes) return;
    ShowMessage(CString(m_app.DeleteTemplateFile(name) ? "This template has been succesfully deleted."
                                                       : "Operation failed: unable to delete template"));
    // The entry goes in either case.
    delete Templates()->List()->currentItem();
}

void CTemplatesPane::OnSaveAsTemplate()
{
    // Runs the ordinary menu command, which reports nothing back here, so the list is refilled
    // whatever the outcome.
    m_app.Router().Execute(cmd::kSaveAsTemplate);
    RefillTemplates();
}

void CTemplatesPane::OnListTemplates()
{
    m_app.PromptTemplateFile();
    RefillTemplates();
}

// Takes the same path as a double click on the instrument and then refills the list.
void CTemplatesPane::OnEditInstrument()
{
    ActivateInstrument();
    RefillInstruments();
}

void CTemplatesPane::OnImportInstrument()
{
    CPellarkView* view = m_frame.ActiveView();
    const int index = SelectedInstrument();
    // The view and the selection are both needed to add an instrument; lacking either, the handler
    // just refills the list.
    if (view && index >= 0) view->AddInstrumentTemplate(index, m_app.m_instrumentDatabase);
    RefillInstruments();
}

void CTemplatesPane::OnSaveSectionInstrument()
{
    m_app.Router().Execute(cmd::kSaveInstrument);
    RefillInstruments();
}

void CTemplatesPane::OnReplaceInstrument()
{
    CPellarkView* view = m_frame.ActiveView();
    const int index = SelectedInstrument();
    if (view && index >= 0) view->ApplyInstrumentTemplate(index, m_app.m_instrumentDatabase, true);
    RefillInstruments();
}

void CTemplatesPane::OnDeleteInstrument()
{
    // The row is read before the question and kept, so the answer applies to the instrument chosen
    // at the time of the command. With no row selected, the question is not asked.
    const int index = SelectedInstrument();
    if (index >= 0 &&
        ShowMessage(CString("Do you really want to delete this instrument?"), CString(), kPromptOkCancel) == kAnswerOk)
        m_app.DeleteInstrumentTemplate(index);
    RefillInstruments();
}

void CTemplatesPane::OnListInstruments()
{
    m_app.Router().Execute(cmd::kEditInstrumentTuning);
    RefillInstruments();
}

void CTemplatesPane::OnSelectInstrumentDatabase()
{
    m_app.OnLoadInstrumentDatabase();
    // The old rows would index into the newly loaded database, so the list has to be refilled
    // before another instrument command uses it.
    RefillInstruments();
}

// ---- Sections ----------------------------------------------------------------

CSectionsPane::CSectionsPane(CCorvinTabApp& app, CMainFrame& frame)
    : CSplitTemplatesPane("Sections", new CTemplateListPane(CTemplateListPane::kSections, "Sections"),
                          new CTemplateListPane(CTemplateListPane::kFacsimiles, "Facsimiles"), &frame),
      m_app(app), m_frame(frame)
{
    // The lists are not filled here; they get their contents when Sync() is called.
    setObjectName("SectionsPane");
    Sections()->onActivate = [this] {
        // The active view is fetched at each activation instead of being captured, since it can
        // change or go away during the pane's life.
        if (CPellarkView* view = m_frame.ActiveView()) view->OnSectionSelected();
    };
    Facsimiles()->onActivate = [this] { OnOpenFacsimile(); };
    RegisterCommands();
}

void CSectionsPane::RegisterCommands()
{
    using P = CSectionsPane;
    Register(cmd::kOpenListedFacsimile, &P::OnOpenFacsimile, &P::HasFacsimileSelection);
    Register(cmd::kRemoveListedFacsimile, &P::OnRemoveFacsimile, &P::HasFacsimileSelection);
}

// Goes by the current row, without the isSelected() test that the templates pane makes.
bool CSectionsPane::HasFacsimileSelection() const
{
    return m_frame.ActiveView() && Facsimiles()->List()->currentRow() >= 0;
}

void CSectionsPane::Sync()
{
    CPellarkView* view = m_frame.ActiveView();
    // With no active view a null document is passed on, so the call is made in that case too.
    SyncSectionLists(view ? view->GetDocument() : nullptr);
}

void CSectionsPane::OnOpenFacsimile()
{
    if (CPellarkView* view = m_frame.ActiveView()) view->OnFacsimileSelected();
}

void CSectionsPane::OnRemoveFacsimile()
{
    CPellarkView* view = m_frame.ActiveView();
    // The row is the facsimile's index in the document, so it is read before the removal changes
    // the numbering.
    const int index = Facsimiles()->List()->currentRow();
    if (!view || index < 0) return;
    view->GetDocument()->RemoveFacsimile(index);
    // Refilling brings the rows back in line with the document's indexes; otherwise the next open
    // or remove could hit the wrong facsimile.
    RefillFacsimileList(*view->GetDocument());
}
