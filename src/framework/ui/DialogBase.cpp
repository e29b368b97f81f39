/*
 * Gives dialogs, property pages and the sheet that holds pages (as tabs or as a wizard) patterned
 * backgrounds, accessible names for their controls and a common life cycle. Windows set themselves
 * up when first shown or activated and name their controls afterwards, so that controls made
 * during the setup are included. Painting asks OnCtlColor for a brush, and one shared switch
 * decides whether there is one. In the sheet, the page being left can refuse through OnKillActive
 * before Activate makes another current, and done winds up the initialised pages.
 */
#include "framework/ui/DialogBase.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>

#include <cmath>

namespace {

// Points at the caller's own value, which must outlive its use here. It is read afresh at each
// question, so a change shows at the next paint; null means off.
const int* g_backgroundSwitch = nullptr;

QColor Color(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A soft paper grain: the look of the bitmaps is ours to choose, only their
// sizes and use as repeating patterns matter.
QImage Grain(int width, int height, QRgb base, int spread, unsigned seed)
{
    QImage image(width, height, QImage::Format_RGB888);
    unsigned state = seed;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A fixed seed gives the same picture on each call; the unsigned arithmetic is meant
            // to wrap.
            state = state * 1103515245u + 12345u;
            // With spread 6 the remainder is 0 to 12 and d is -6 to 6. The higher bits are used
            // because the low bits of such a generator repeat after short periods. One d serves
            // all three channels, so a pixel gets lighter or darker but hardly changes its tint.
            const int d = int((state >> 16) % unsigned(2 * spread + 1)) - spread;
            auto channel = [d](int v) { return std::clamp(v + d, 0, 255); };
            image.setPixel(x, y, qRgb(channel(qRed(base)), channel(qGreen(base)), channel(qBlue(base))));
        }
    return image;
}

QString Caption(QString text)
{
    // "&Name :" becomes "Name": the first trim lets the colon be found at the end, the last one
    // removes the blank before it.
    text.remove('&');
    text = text.trimmed();
    if (text.endsWith(':')) text.chop(1);
    return text.trimmed();
}

// Widgets the user works with; labels and group boxes name others or
// themselves and count as controls too. Scroll bars are parts of what they
// scroll.
bool IsControl(const QWidget* w)
{
    // A QScrollBar is also a QAbstractSlider, so it must be ruled out before the tests below.
    if (qobject_cast<const QScrollBar*>(w)) return false;
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QGroupBox*>(w) ||
           qobject_cast<const QLabel*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTabWidget*>(w);
}

// The parts a compound control is made of are not controls of the dialog.
bool IsInsideCompound(const QWidget* w, const QWidget* root)
{
    // Starts at the parent and stops before root: the line edit within a spin box counts as a
    // part, the spin box itself does not, and the type of root plays no role.
    for (const QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QTextEdit*>(p) ||
            qobject_cast<const QPlainTextEdit*>(p))
            return true;
    return false;
}

std::vector<QWidget*> Controls(QWidget* root)
{
    std::vector<QWidget*> controls;
    // findChildren leaves out root itself, so it is tested separately.
    if (IsControl(root)) controls.push_back(root);
    for (QWidget* w : root->findChildren<QWidget*>())
        if (IsControl(w) && !IsInsideCompound(w, root)) controls.push_back(w);
    return controls;
}

// The label that names w: a label whose buddy it is, else its form-row label.
QString LabelFor(QWidget* w, QWidget* root)
{
    // A buddy is an explicit link and goes before any layout. Labels with empty text are passed
    // over, so a form row can still give the name.
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->buddy() == w && !label->text().isEmpty()) return Caption(label->text());
    // Goes up from the parent of w to root inclusive, so the nearest enclosing form wins. Only a
    // form that is a widget's own layout is a direct child of that widget.
    for (QWidget* p = w->parentWidget(); p; p = p == root ? nullptr : p->parentWidget())
        for (QFormLayout* form : p->findChildren<QFormLayout*>(Qt::FindDirectChildrenOnly)) {
            if (auto* label = qobject_cast<QLabel*>(form->labelForField(w))) return Caption(label->text());
        }
    // Forms nested in other layouts are children of those layouts; the search through all levels
    // finds them.
    if (root->layout())
        for (QFormLayout* form : root->findChildren<QFormLayout*>())
            if (auto* label = qobject_cast<QLabel*>(form->labelForField(w))) return Caption(label->text());
    return {};
}

// A widget's own text goes first, then the label beside it, then its tooltip. A QLabel answers
// with its own text even when that is empty, so a label without text stays unnamed and turns up in
// UnnamedControls.
QString CaptionOf(QWidget* w, QWidget* root)
{
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) return Caption(b->text());
    if (auto* g = qobject_cast<QGroupBox*>(w); g && !g->title().isEmpty()) return Caption(g->title());
    if (auto* l = qobject_cast<QLabel*>(w)) return Caption(l->text());
    QString name = LabelFor(w, root);
    if (name.isEmpty()) name = Caption(w->toolTip());
    return name;
}

void Fill(QWidget* w, const QBrush& brush)
{
    QPainter painter(w);
    painter.fillRect(w->rect(), brush);
}

} // namespace

QImage LoadBitmapResource(unsigned id)
{
    switch (id) {
    case kBitmapSmallPattern: {
        // An 8-bit bitmap: the grain through a palette.
        return Grain(130, 111, qRgb(236, 232, 222), 6, 709).convertToFormat(QImage::Format_Indexed8);
    }
    case kBitmapPattern: return Grain(128, 128, qRgb(232, 236, 228), 5, 713);
    // The null image of an unknown id is what callers test with isNull; they then keep a brush of
    // style NoBrush, and nothing is filled.
    default: return {};
    }
}

void SetDialogBackgroundSwitch(const int* value)
{
    g_backgroundSwitch = value;
}

bool DialogBackgroundsOn()
{
    return g_backgroundSwitch && *g_backgroundSwitch != 0;
}

// Names already set are kept, so code can choose its own beforehand, and a repeated call only
// fills gaps.
void NameControls(QWidget* root)
{
    for (QWidget* w : Controls(root))
        if (w->accessibleName().isEmpty()) {
            const QString name = CaptionOf(w, root);
            if (!name.isEmpty()) w->setAccessibleName(name);
        }
}

std::vector<QWidget*> UnnamedControls(QWidget* root)
{
    std::vector<QWidget*> unnamed;
    for (QWidget* w : Controls(root))
        if (w->accessibleName().isEmpty()) unnamed.push_back(w);
    return unnamed;
}

QWidget* FindControlWidget(QWidget* root, const QString& name, const char* className)
{
    if (!root) return nullptr;
    // inherits also accepts base classes: "QAbstractButton" finds a push button. Root is tried
    // first, and of several matches the first found is returned.
    if (root->accessibleName() == name && root->inherits(className)) return root;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->accessibleName() == name && w->inherits(className)) return w;
    return nullptr;
}

QDialogButtonBox* AddOkCancel(QDialog* dialog, QBoxLayout* layout)
{
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    box->button(QDialogButtonBox::Ok)->setText("OK");
    box->button(QDialogButtonBox::Cancel)->setText("Cancel");
    // QDialog::accept is virtual, so OK reaches the accept of the derived class, and with it OnOK
    // in CDialogBg or OnKillActive in the sheet.
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(box);
    return box;
}

// The dialog.

CDialogBg::CDialogBg(int templateId, QWidget* parent, unsigned bitmapId, COLORREF color)
    : QDialog(parent), m_templateId(templateId), m_bitmap(LoadBitmapResource(bitmapId)),
      m_patternBrush(m_bitmap.isNull() ? QBrush() : QBrush(m_bitmap)), m_solidBrush(Color(color))
{
}

CtlColorAnswer CDialogBg::OnCtlColor(CtlColor kind) const
{
    // Only the dialog surface and static texts get the pattern; other kinds get the empty answer.
    // The brush is a member, so the pointer is good only as long as the dialog lives.
    if (DialogBackgroundsOn() && (kind == CtlColor::kDlg || kind == CtlColor::kStatic)) return {&m_patternBrush, true};
    return {};
}

void CDialogBg::showEvent(QShowEvent* e)
{
    if (!m_initialised) {
        // Set before OnInitDialog, so that a show event raised from within it does not start the
        // setup again.
        m_initialised = true;
        OnInitDialog();
        NameControls(this);
    }
    QDialog::showEvent(e);
}

void CDialogBg::accept()
{
    // When OnOK answers false the dialog stays open. Cancel goes through reject and does not ask
    // OnOK.
    if (OnOK()) QDialog::accept();
}

void CDialogBg::paintEvent(QPaintEvent* e)
{
    // Static texts draw on this background without one of their own.
    const CtlColorAnswer answer = OnCtlColor(CtlColor::kDlg);
    // A missing bitmap leaves a brush of style NoBrush, so both the pointer and the style are
    // tested.
    if (answer.brush && answer.brush->style() != Qt::NoBrush) Fill(this, *answer.brush);
    QDialog::paintEvent(e);
}

// The page.

CPropPageBg::CPropPageBg(int templateId, unsigned bitmapId) : m_templateId(templateId), m_bitmapId(bitmapId)
{
    // paintEvent fills the background itself; Qt need not fill it from the palette first.
    setAutoFillBackground(false);
}

void CPropPageBg::OnInitDialog()
{
    // Runs again when the sheet is used once more after done; a bitmap already made is kept.
    if (m_bitmap.isNull()) {
        m_bitmap = LoadBitmapResource(m_bitmapId);
        if (!m_bitmap.isNull()) m_patternBrush = QBrush(m_bitmap);
        m_solidBrush = QBrush(Color(RGB(240, 250, 240)));
    }
    m_useBackground = 1;
}

CtlColorAnswer CPropPageBg::OnCtlColor(CtlColor) const
{
    if (DialogBackgroundsOn() && m_useBackground) return {&m_patternBrush, false};
    return {};
}

// Called by the sheet's Activate and by showEvent; whichever comes first does the work and the
// other finds it done. The sheet's done clears the flag, so a later use sets the page up anew.
void CPropPageBg::EnsureInitialised()
{
    if (m_initialised) return;
    m_initialised = true;
    OnInitDialog();
    NameControls(this);
}

void CPropPageBg::showEvent(QShowEvent* e)
{
    EnsureInitialised();
    // Done at each show, so a page picks up a changed background switch when it is shown next.
    ApplyBackground();
    QWidget::showEvent(e);
}

void CPropPageBg::ApplyBackground()
{
    // A page gives every kind of control its pattern: edits, lists and
    // buttons take it through their palette.
    const CtlColorAnswer answer = OnCtlColor(CtlColor::kEdit);
    QPalette palette = QWidget::palette();
    if (answer.brush && answer.brush->style() != Qt::NoBrush) {
        for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window})
            palette.setBrush(role, *answer.brush);
        setPalette(palette);
    } else {
        // An empty palette takes back the brushes set earlier, and the page inherits its colours
        // again.
        setPalette(QPalette());
    }
}

void CPropPageBg::paintEvent(QPaintEvent* e)
{
    const CtlColorAnswer answer = OnCtlColor(CtlColor::kDlg);
    if (answer.brush && answer.brush->style() != Qt::NoBrush) Fill(this, *answer.brush);
    QWidget::paintEvent(e);
}

// The sheet.

CPropSheetBg::CPropSheetBg()
    : m_bitmap(LoadBitmapResource(kBitmapPattern)), m_patternBrush(m_bitmap.isNull() ? QBrush() : QBrush(m_bitmap)),
      m_solidBrush(Color(RGB(230, 230, 235)))
{
    setWindowTitle("Instrument");
    // Must come before Build, which adds m_body to this layout.
    new QVBoxLayout(this);
    Build();
}

// The delegated constructor has already built the tabs; SetWizardMode replaces them with the
// wizard's stack.
CPropSheetBg::CPropSheetBg(int startPage) : CPropSheetBg()
{
    setWindowTitle("Corvin Document Wizard");
    m_startPage = startPage;
    SetWizardMode();
}

CPropSheetBg::~CPropSheetBg() = default;

void CPropSheetBg::SetWizardMode()
{
    if (m_wizard) return;
    m_wizard = true;
    // Pages move from the tabs to the wizard's stack.
    for (CPropPageBg* page : m_pages) page->setParent(this);
    // Deletes the tab widget and the button box with it, and would delete the pages too had they
    // not been given another parent above.
    delete m_body;
    m_tabs = nullptr;
    Build();
    for (CPropPageBg* page : m_pages) m_stack->addWidget(page);
}

// The tab takes the page's title as it is now, so set the title before adding the page.
// UpdateButtons follows because a new page can change which one is last.
void CPropSheetBg::AddPage(CPropPageBg* page)
{
    page->m_sheet = this;
    m_pages.push_back(page);
    if (m_tabs) m_tabs->addTab(page, page->windowTitle());
    if (m_stack) m_stack->addWidget(page);
    UpdateButtons();
}

void CPropSheetBg::Build()
{
    m_body = new QWidget(this);
    static_cast<QBoxLayout*>(QDialog::layout())->addWidget(m_body);
    auto* layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_wizard) {
        m_stack = new QStackedWidget(m_body);
        layout->addWidget(m_stack, 1);
        m_buttons = new QDialogButtonBox(m_body);
        m_back = m_buttons->addButton("< Back", QDialogButtonBox::ActionRole);
        m_next = m_buttons->addButton("Next >", QDialogButtonBox::ActionRole);
        m_finish = m_buttons->addButton("Finish", QDialogButtonBox::AcceptRole);
        QPushButton* cancel = m_buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
        m_back->setAccessibleName("Back");
        m_next->setAccessibleName("Next");
        m_finish->setAccessibleName("Finish");
        cancel->setAccessibleName("Cancel");
        connect(m_back, &QPushButton::clicked, this, [this] { Back(); });
        connect(m_next, &QPushButton::clicked, this, [this] { Next(); });
        // Finish runs from the button's click alone; the box's accepted signal is left unconnected
        // in the wizard, so one press finishes once.
        connect(m_finish, &QPushButton::clicked, this, [this] { Finish(); });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        layout->addWidget(m_buttons);
    } else {
        m_tabs = new QTabWidget(m_body);
        m_tabs->setAccessibleName("Pages");
        layout->addWidget(m_tabs, 1);
        connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
            // Tabs added before the sheet is shown select nothing yet.
            if (m_switching || m_active < 0 || index == m_active) return;
            // Qt has already switched tabs when this signal comes. If page 0 refuses a move to tab
            // 2, the tab goes back to 0 under m_switching, which keeps this handler from answering
            // its own change, and m_active is still 0.
            const int previous = m_active;
            if (previous >= 0 && !m_pages[size_t(previous)]->OnKillActive()) {
                m_switching = true;
                m_tabs->setCurrentIndex(previous);
                m_switching = false;
                return;
            }
            Activate(index);
        });
        m_buttons = ::AddOkCancel(this, layout);
    }
}

// Makes the page current without asking the old one; callers do that first and pass a valid index.
// m_switching silences the tab handler meanwhile, and the page is set up before OnSetActive so
// that its controls exist by then.
void CPropSheetBg::Activate(int index)
{
    m_active = index;
    m_switching = true;
    if (m_stack) m_stack->setCurrentIndex(index);
    if (m_tabs) m_tabs->setCurrentIndex(index);
    m_switching = false;
    CPropPageBg* page = m_pages[size_t(index)];
    page->EnsureInitialised();
    page->OnSetActive();
    UpdateButtons();
}

bool CPropSheetBg::SetActivePage(int index)
{
    if (index < 0 || index >= GetPageCount()) return false;
    // Before the first show no page is active: the index is only remembered, and showEvent
    // activates it.
    if (m_active < 0) {
        m_startPage = index;
        return true;
    }
    if (index == m_active) return true;
    if (m_active >= 0 && !m_pages[size_t(m_active)]->OnKillActive()) return false;
    Activate(index);
    return true;
}

void CPropSheetBg::UpdateButtons()
{
    if (!m_wizard || !m_back) return;
    // With three pages, page 0 has Next as the default button and Back disabled; on page 2 Next is
    // disabled and Finish is enabled and the default.
    const bool last = m_active == GetPageCount() - 1;
    m_back->setEnabled(m_active > 0);
    m_next->setEnabled(!last);
    m_finish->setEnabled(last);
    (last ? m_finish : m_next)->setDefault(true);
}

bool CPropSheetBg::Next()
{
    return m_active + 1 < GetPageCount() && SetActivePage(m_active + 1);
}

bool CPropSheetBg::Back()
{
    return m_active > 0 && SetActivePage(m_active - 1);
}

bool CPropSheetBg::Finish()
{
    CPropPageBg* page = GetActivePage();
    // OnWizardFinish is asked only once OnKillActive has agreed; a refusal by either keeps the
    // wizard open.
    if (page && (!page->OnKillActive() || !page->OnWizardFinish())) return false;
    // The base version is called directly, since this class's accept calls Finish in wizard mode
    // and would recurse.
    QDialog::accept();
    return true;
}

void CPropSheetBg::accept()
{
    if (m_wizard) {
        Finish();
        return;
    }
    // Only the active page is asked here; the others were asked when they were left.
    if (CPropPageBg* page = GetActivePage(); page && !page->OnKillActive()) return;
    QDialog::accept();
}

// OK, Finish and Cancel all end here, so OnDestroy runs however the sheet is closed, but only for
// pages that were set up.
void CPropSheetBg::done(int result)
{
    QDialog::done(result);
    for (CPropPageBg* page : m_pages)
        if (page->Initialised()) {
            page->OnDestroy();
            page->m_initialised = false;
        }
}

void CPropSheetBg::showEvent(QShowEvent* e)
{
    if (!m_initialised) {
        m_initialised = true;
        // With three pages a start page of 7 becomes 2. The test for pages is needed, as
        // std::clamp is undefined when its upper bound, here -1, is below the lower.
        if (!m_pages.empty()) Activate(std::clamp(m_startPage, 0, GetPageCount() - 1));
        NameControls(this);
    }
    QDialog::showEvent(e);
}

CtlColorAnswer CPropSheetBg::OnCtlColor(CtlColor) const
{
    if (DialogBackgroundsOn() && m_useBackground) return {&m_patternBrush, false};
    return {};
}

void CPropSheetBg::paintEvent(QPaintEvent* e)
{
    const CtlColorAnswer answer = OnCtlColor(CtlColor::kDlg);
    if (answer.brush && answer.brush->style() != Qt::NoBrush) Fill(this, *answer.brush);
    QDialog::paintEvent(e);
}

bool PickColour(COLORREF& colour, QWidget* parent)
{
    const QColor chosen =
        QColorDialog::getColor(QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)), parent);
    // Cancelling gives an invalid colour; the caller's value is then left as it was.
    if (!chosen.isValid()) return false;
    colour = RGB(chosen.red(), chosen.green(), chosen.blue());
    return true;
}
