/*
 * Builds the palettes docking pane from the command table. CSplitPalettePane stacks a tool row
 * over two CPalettePane objects; each of these creates its palettes hidden, shows one at a time
 * and can float one copy in a dock of its own. A palette asks the router for the action of each
 * table row and wraps it in a button, so state and clicks run through the shared actions.
 * Positions are computed by hand in the resize handlers, without Qt layouts. Creation must precede
 * ShowPalette, and ornament glyphs are loaded into buttons that Create has already made.
 */
#include "shell/panes/Palettes.h"

#include "framework/core/CString.h"
#include "framework/core/Prompt.h"
#include "framework/ui/CommandIds.h"
#include "framework/ui/CommandRouter.h"
#include "shell/panes/GlyphButtons.h"
#include "shell/panes/MusicSignIcon.h"

#include <QAction>
#include <QActionEvent>
#include <QComboBox>
#include <QMainWindow>
#include <QPainter>
#include <QResizeEvent>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <qdrawutil.h>

#include <algorithm>
#include <type_traits>

namespace {

// The Flags palette's images are larger than the others'.
constexpr int kFlagsResource = 488;

// The list order is the drop-down's order, and its first entry is the palette shown at start. The
// last number is the creation order, so here Notation is created first although Flags heads the
// list.
std::vector<CPalettePane::PaletteSpec> UpperPalettes()
{
    return {
        {"Flags", cmd::kPaletteFlags, "Flag values", kFlagsResource, 5},
        {"Bar lines", cmd::kPaletteBarLines, "Bar line options", 458, 4},
        {"Metaevents", cmd::kPaletteMetaevents, "Meta-events options", 730, 2},
        {"Notation", cmd::kPaletteNotation, "Notation options", 355, 1},
        {"Chords", cmd::kPaletteChords, "Chord options", 430, 3},
        {"Dynamics", cmd::kPaletteDynamics, "Dynamics values", 1079, 6},
    };
}

std::vector<CPalettePane::PaletteSpec> LowerPalettes()
{
    return {
        {"Phrasing", cmd::kPalettePhrasing, "Phrasing options", 436, 1},
        {"Fingerings", cmd::kPaletteFingerings, "Fingering options", 728, 2},
        {"Ornaments", cmd::kPaletteOrnaments, "Ornament options", CPalettePane::kOrnamentResource, 3},
        {"Diapasons", cmd::kPaletteDiapasons, "Diapasons options", 736, 4},
        {"Pedals", cmd::kPalettePedals, "Pedal settings", 358, 5},
        {"Brackets", cmd::kPaletteBrackets, "Brackets", 1083, 6},
    };
}

// A floating copy takes one of these as its command id in place of the source's, so the object
// names of the two differ.
constexpr int kUpperFloatingId = 59442, kLowerFloatingId = 59443;

// A palette button: the command's action; a command without a sign or a
// theme's picture shows a short label here, not in its menu item.
class CPaletteButton : public QToolButton {
public:
    using QToolButton::QToolButton;
    // Sets the icon on the button and leaves the action alone, which is what keeps the label out
    // of the menu. The copy in m_label lets actionEvent restore it.
    void SetLabel(const QIcon& label)
    {
        m_label = label;
        setIcon(label);
    }

protected:
    void actionEvent(QActionEvent* e) override
    {
        // The base class copies the action's icon to the button whenever the action changes, which
        // would wipe the label. The label therefore goes back afterwards, unless the action has
        // meanwhile got an icon of its own.
        QToolButton::actionEvent(e);
        if (!m_label.isNull() && defaultAction() && defaultAction()->icon().isNull()) setIcon(m_label);
    }

private:
    QIcon m_label;
};

// A button of the table's row: its action, its accessible name.
template <class Button = CPaletteButton>
Button* MakeRowButton(CommandRouter& router, const CommandInfo& row, int image, QWidget* parent)
{
    QAction* action = router.Action(row.id);
    // A row whose command has no action gives no button, and Create passes over it.
    if (!action) return nullptr;
    auto* b = new Button(parent);
    const QString name = QString::fromStdString(row.AccessibleName());
    // This must come before SetLabel, because it overwrites the button's icon with the action's.
    b->setDefaultAction(action);
    if constexpr (std::is_same_v<Button, CPaletteButton>)
        if (action->icon().isNull()) b->SetLabel(LabelIcon(ShortLabel(name)));
    b->setAutoRaise(true);
    b->setIconSize(QSize(image, image));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setAccessibleName(name);
    b->setProperty("commandId", row.id);
    return b;
}

} // namespace

// --- CToolsPalette ------------------------------------------------------------

CToolsPalette::CToolsPalette(QWidget* parent) : QWidget(parent) {}

// Fills the palette once; the buttons are appended, so a second call would add to them. It is
// separate from the constructor because MakeButton is virtual, and a call from the base
// constructor would miss the override in COrnamentPalette.
bool CToolsPalette::Create(CommandRouter& router, const QString& caption, int commandId, int resource,
                           const std::string& place)
{
    m_resource = resource;
    m_commandId = commandId;
    // Kept so that FloatPaletteCopy can build a second palette from the same rows.
    m_place = place;
    setWindowTitle(caption);
    setAccessibleName(caption);
    setObjectName(QString("Palette%1").arg(commandId));
    const int image = resource == kFlagsResource ? 28 : 24;
    // The table's separators are no buttons: no gaps.
    for (const CommandInfo* row : router.Table().ItemsOf(&CommandInfo::palettes, place)) {
        if (row->id == 0) continue;
        // The index counts the buttons made so far, not the table rows. Separators and rows
        // without an action do not shift the ornament palette's first glyph button.
        if (QToolButton* b = MakeButton(router, *row, image, static_cast<int>(m_buttons.size())))
            m_buttons.push_back(b);
    }
    AdjustLocations();
    return !m_buttons.empty();
}

QToolButton* CToolsPalette::MakeButton(CommandRouter& router, const CommandInfo& row, int image, int)
{
    return MakeRowButton(router, row, image, this);
}

QSize CToolsPalette::CellSize() const
{
    // Must match the image size chosen in Create. The 8 extra pixels make cells of 36 for the
    // flags and 32 for the others.
    const int image = m_resource == kFlagsResource ? 28 : 24;
    return {image + 8, image + 8};
}

void CToolsPalette::SetColumns(int n)
{
    // At least 1, since the count serves as divisor in sizeHint and as modulus in AdjustLocations.
    // Calling this before Create is fine: with no buttons there is nothing to place yet.
    m_columns = std::max(1, n);
    updateGeometry();
    AdjustLocations();
    update();
}

QSize CToolsPalette::sizeHint() const
{
    const QSize cell = CellSize();
    const int count = static_cast<int>(m_buttons.size());
    // Rounds up: 12 buttons in 5 columns give (12 + 4) / 5 = 3 rows. With cells of 32 the hint is
    // then 5 * 32 + 10 = 170 wide and 3 * 32 + 60 = 156 high.
    const int rows = std::max(1, (count + m_columns - 1) / m_columns);
    return {cell.width() * m_columns + 2 * kMargin, rows * cell.height() + kCaptionRoom};
}

QSize CToolsPalette::minimumSizeHint() const
{
    // One cell and its margins, so a pane can be made smaller than the whole grid; buttons beyond
    // the edge are then cut off.
    const QSize cell = CellSize();
    return {cell.width() + 2 * kMargin, cell.height() + 2 * kMargin};
}

void CToolsPalette::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    AdjustLocations();
}

// Places the buttons row by row from the top left, then gives the caption what is left below. The
// column count is fixed, so a narrower palette does not wrap earlier. It must run after each
// change of size, columns or buttons, as paintEvent relies on m_captionRect.
void CToolsPalette::AdjustLocations()
{
    const QRect client = rect();
    const QSize cell = CellSize();
    int x = client.left() + kMargin, y = client.top() + kMargin;
    int lastRowBottom = y;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i]->setGeometry(x, y, cell.width(), cell.height());
        lastRowBottom = y + cell.height();
        const bool wrap = (static_cast<int>(i) + 1) % m_columns == 0;
        if (wrap && i + 1 < m_buttons.size()) {
            y += cell.height();
            x = client.left() + kMargin;
        } else {
            x += cell.width();
        }
    }
    // QRect::bottom() is one less than the true lower edge, hence the + 1. With three rows of 32
    // the buttons end at 5 + 96 = 101: a height of 156 leaves 55 pixels, or 45 inside the margins,
    // while a height of 101 or less leaves no caption.
    if (lastRowBottom >= client.bottom() + 1)
        m_captionRect = QRect();
    else
        m_captionRect = QRect(QPoint(client.left(), lastRowBottom), client.bottomRight())
                            .adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

void CToolsPalette::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    qDrawShadePanel(&p, rect(), palette(), false, 1);
    // A rectangle can be valid and still too low for text: at a height of 115 the example in
    // AdjustLocations leaves 4 pixels, under the minimum of 11, so neither frame nor caption is
    // painted.
    if (m_captionRect.isValid() && m_captionRect.height() >= kMinCaptionHeight) {
        qDrawShadePanel(&p, m_captionRect, palette(), true, 1);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(m_captionRect, Qt::AlignCenter | Qt::TextSingleLine, windowTitle());
    }
}

QToolButton* COrnamentPalette::MakeButton(CommandRouter& router, const CommandInfo& row, int image, int index)
{
    // The first three buttons are ordinary commands. Later ones count their position from zero, so
    // button 3 has position 0 and matches codes[0] in LoadButtons.
    if (index < kFirstGlyphButton) return CToolsPalette::MakeButton(router, row, image, index);
    CNotationGlyphButton* b = MakeRowButton<CNotationGlyphButton>(router, row, image, this);
    if (b) b->SetPosition(index - kFirstGlyphButton);
    return b;
}

void COrnamentPalette::LoadButtons(int flag, const std::vector<int>& codes)
{
    // Set before the loop because GlyphFont() reads it to choose the font for the icons. Flag and
    // codes are also what a floating copy is later loaded from.
    m_fontFlag = flag;
    m_codes = codes;
    const auto& buttons = Buttons();
    // Stops at the shorter of the two lists: with 10 buttons and 4 codes, buttons 3 to 6 are set.
    // Surplus codes are ignored.
    for (size_t i = 0; i < codes.size() && i + kFirstGlyphButton < buttons.size(); ++i) {
        QToolButton* b = buttons[i + kFirstGlyphButton];
        b->setProperty("glyphCode", codes[i]);
        b->setProperty("glyphFont", flag);
        if (auto* glyph = dynamic_cast<CNotationGlyphButton*>(b)) glyph->SetGlyph(flag, codes[i]);
        // Null when the font lacks the code; the action then shows the code's number as its label.
        QIcon icon = MusicCodeIcon(GlyphFont(), codes[i]);
        // The sign is the command's: its menu item shows it too.
        if (QAction* a = b->defaultAction()) a->setIcon(icon.isNull() ? LabelIcon(QString::number(codes[i])) : icon);
    }
}

// --- CPalettesToolBar ----------------------------------------------------------

CPalettesToolBar::CPalettesToolBar(const QString& title, QWidget* parent) : QToolBar(title, parent)
{
    setAccessibleName(title);
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    // Hides the toolbar's show/hide entry, so that a menu holding this action does not offer to
    // remove the row.
    toggleViewAction()->setVisible(false);
}

void CPalettesToolBar::AddPlace(CommandRouter& router, const std::string& place)
{
    for (const CommandInfo* row : router.Table().ItemsOf(&CommandInfo::toolbars, place)) {
        // Id 0 marks a separator in the table. It is drawn here, whereas a palette's grid drops
        // it.
        if (row->id == 0) {
            addSeparator();
            continue;
        }
        QAction* a = router.Action(row->id);
        if (!a) continue;
        addAction(a);
        if (QWidget* w = widgetForAction(a)) w->setAccessibleName(QString::fromStdString(row->AccessibleName()));
    }
}

// --- CPalettePane ----------------------------------------------------------------

CPalettePane::CPalettePane(CommandRouter& router, int baseId, int floatingId, std::vector<PaletteSpec> specs,
                           const std::string& selectorPlace, QWidget* parent)
    : QWidget(parent), m_router(router), m_baseId(baseId), m_floatingId(floatingId), m_specs(std::move(specs))
{
    setObjectName(QString("PalettePane%1").arg(baseId));
    m_dropDown = new QComboBox(this);
    m_dropDown->setObjectName(QString("PaletteList%1").arg(baseId + 2));
    m_dropDown->setAccessibleName(baseId == CSplitPalettePane::kUpperBaseId ? "Upper palette" : "Lower palette");
    for (const PaletteSpec& s : m_specs) m_dropDown->addItem(s.entry);
    m_dropDown->setCurrentIndex(0);
    // The activated signal comes from a user's choice, not from setCurrentIndex. ShowPalette can
    // therefore set the list's index without being called again through this connection.
    connect(m_dropDown, &QComboBox::activated, this, [this](int index) { OnSelectEntry(index); });
    m_selector = new CPalettesToolBar(m_dropDown->accessibleName() + " selector", this);
    m_selector->AddPlace(router, selectorPlace);
    // The drop-down and the selector must exist by now, since ShowPalette and AdjustLayout use
    // both. If a palette could not be created, none is shown and CurrentId() stays 0.
    if (CreatePalettes()) {
        ShowPalette(m_specs.front().commandId);
        SetPaletteColumns(5);
    }
}

CPalettePane::~CPalettePane()
{
    // The copy may live in the main window's dock area, outside this pane.
    delete m_floating.data();
}

bool CPalettePane::CreatePalettes()
{
    // Sorts pointers, so that m_specs itself keeps the drop-down order on which OnSelectEntry and
    // ShowPalette index.
    std::vector<const PaletteSpec*> order;
    for (const PaletteSpec& s : m_specs) order.push_back(&s);
    std::sort(order.begin(), order.end(),
              [](const PaletteSpec* a, const PaletteSpec* b) { return a->creationOrder < b->creationOrder; });
    for (const PaletteSpec* s : order) {
        CToolsPalette* p = s->resource == kOrnamentResource ? new COrnamentPalette(this) : new CToolsPalette(this);
        // An empty palette ends the creation. Those made before it stay in m_created, hidden and
        // owned by this pane as their parent.
        if (!p->Create(m_router, s->caption, s->commandId, s->resource, s->entry)) {
            delete p;
            return false;
        }
        p->hide();
        m_created.push_back(p);
    }
    return true;
}

CToolsPalette* CPalettePane::Palette(int commandId) const
{
    // Searches the pane's own palettes; the floating copy is not among them.
    for (CToolsPalette* p : m_created)
        if (p->CommandId() == commandId) return p;
    return nullptr;
}

void CPalettePane::ShowPalette(int commandId)
{
    CToolsPalette* next = Palette(commandId);
    // An unknown id leaves the current palette as it is.
    if (!next) return;
    if (m_current && m_current != next) m_current->hide();
    m_current = next;
    m_currentId = commandId;
    m_current->show();
    // Only the current palette is given a place, so one that was hidden during a resize gets its
    // new size here.
    AdjustLayout();
    for (size_t i = 0; i < m_specs.size(); ++i)
        if (m_specs[i].commandId == commandId) m_dropDown->setCurrentIndex(static_cast<int>(i));
    // IsCurrent() now answers differently, so the router is asked for an update.
    m_router.ScheduleUpdate();
}

void CPalettePane::OnSelectEntry(int index)
{
    if (index < 0 || index >= static_cast<int>(m_specs.size())) {
        ShowMessage(CString("No such toolbar"));
        return;
    }
    ShowPalette(m_specs[static_cast<size_t>(index)].commandId);
}

void CPalettePane::SetPaletteColumns(int n)
{
    // Hidden palettes are set too, so that switching keeps the column count.
    for (CToolsPalette* p : m_created) p->SetColumns(n);
    if (m_floatingPalette) {
        m_floatingPalette->SetColumns(n);
        if (m_floating) m_floating->adjustSize();
    }
    AdjustLayout();
}

void CPalettePane::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    AdjustLayout();
}

// Stacks the drop-down, the selector and the current palette at full width. The first two take
// their preferred heights and the palette the rest, held at 0 when the pane is lower than both
// together.
void CPalettePane::AdjustLayout()
{
    const QRect client = rect();
    const int h1 = m_dropDown->sizeHint().height();
    const int h2 = m_selector->sizeHint().height();
    m_dropDown->setGeometry(client.left(), client.top(), client.width(), h1);
    m_selector->setGeometry(client.left(), client.top() + h1, client.width(), h2);
    if (m_current)
        m_current->setGeometry(client.left(), client.top() + h1 + h2, client.width(),
                               std::max(0, client.height() - h1 - h2));
    m_dropDown->update();
}

CToolsPalette* CPalettePane::FloatPaletteCopy(CToolsPalette* source)
{
    if (!source) return nullptr;
    // Closing a dock widget hides it without deleting it, so a closed copy of the same resource
    // can simply be shown again.
    if (m_floating && m_floatingPalette && m_floatingPalette->Resource() == source->Resource()) {
        m_floating->show();
        m_floating->raise();
        return m_floatingPalette;
    }
    // Deleting the dock also deletes the old copy inside it and clears m_floating, which is a
    // QPointer. If the new copy then fails, the pane is left with no floating copy.
    delete m_floating.data();
    m_floatingPalette = nullptr;

    // The copy must be of the source's class: a plain CToolsPalette would get ordinary buttons and
    // could not take the glyphs.
    auto* ornaments = dynamic_cast<COrnamentPalette*>(source);
    CToolsPalette* copy = ornaments ? new COrnamentPalette : new CToolsPalette;
    copy->SetColumns(4);
    if (!copy->Create(m_router, source->windowTitle(), m_floatingId, source->Resource(), source->Place())) {
        delete copy;
        return nullptr;
    }
    // Create makes the glyph buttons without their signs, so the source's font flag and codes are
    // loaded again.
    if (ornaments) static_cast<COrnamentPalette*>(copy)->LoadButtons(ornaments->FontFlag(), ornaments->GlyphCodes());

    auto* dock = new QDockWidget(source->windowTitle(), window());
    dock->setObjectName(QString("FloatingPalette%1").arg(m_floatingId));
    dock->setAccessibleName(source->windowTitle());
    dock->setAllowedAreas(Qt::AllDockWidgetAreas);
    // The dock takes ownership of the copy, and the window owns the dock.
    dock->setWidget(copy);
    // Docked in the main window first, which makes the window manage it, and floated afterwards.
    if (auto* main = qobject_cast<QMainWindow*>(window())) main->addDockWidget(Qt::RightDockWidgetArea, dock);
    dock->setFloating(true);
    // Beside the source, away from the screen's left edge.
    QRect at(source->mapToGlobal(QPoint(0, 0)), copy->sizeHint());
    // A source at 120 puts the copy at 170, to the right and down; one at 600 puts it at 550, to
    // the left and up.
    at.translate(at.left() <= 200 ? QPoint(50, 50) : QPoint(-50, -50));
    dock->setGeometry(at);
    dock->show();
    m_floating = dock;
    m_floatingPalette = copy;
    // m_floatingPalette is a plain pointer and does not clear itself as m_floating does. Without
    // this it would dangle once the window deletes the dock.
    connect(dock, &QObject::destroyed, this, [this] { m_floatingPalette = nullptr; });
    return copy;
}

// --- CSplitPalettePane -------------------------------------------------------------

// The pane's client: the tool row on top, the splitter below it.
class CSplitPaletteBody : public QWidget {
public:
    CSplitPaletteBody(CSplitPalettePane& pane) : QWidget(&pane), m_pane(pane) {}

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        m_pane.LayOut();
    }

private:
    CSplitPalettePane& m_pane;
};

CSplitPalettePane::CSplitPalettePane(CommandRouter& router, QWidget* parent) : QDockWidget("Palettes", parent)
{
    setObjectName("PalettesPane");
    setAccessibleName("Palettes");
    setAllowedAreas(Qt::AllDockWidgetAreas);
    auto* body = new CSplitPaletteBody(*this);
    m_toolRow = new CPalettesToolBar("Palette tools", body);
    m_toolRow->AddPlace(router, "Palettes");
    m_splitter = new QSplitter(Qt::Vertical, body);
    m_splitter->setChildrenCollapsible(false);
    m_upper = new CPalettePane(router, kUpperBaseId, kUpperFloatingId, UpperPalettes(), "Palettes upper", m_splitter);
    m_lower = new CPalettePane(router, kLowerBaseId, kLowerFloatingId, LowerPalettes(), "Palettes lower", m_splitter);
    m_upper->setMinimumSize(100, 25);
    m_lower->setMinimumSize(100, 25);
    m_splitter->addWidget(m_upper);
    m_splitter->addWidget(m_lower);
    // Comes last: until now widget() is null and LayOut returns at once, so it does not meet an
    // unset tool row or splitter.
    setWidget(body);
}

void CSplitPalettePane::LayOut()
{
    QWidget* body = widget();
    if (!body) return;
    const int cx = body->width(), cy = body->height();
    const int h = m_toolRow->sizeHint().height();
    m_toolRow->setGeometry(0, 0, cx, h);
    m_splitter->setGeometry(0, h, cx, std::max(0, cy - h));
    // Halves the room under the tool row: a height of 430 and a row of 30 give 200 each. With no
    // room yet the upper pane asks for 100. Each resize of the body sets the halves anew, so a
    // dragged handle keeps its place until then.
    int first = (cy - h) / 2;
    if (first <= 0) first = 100;
    first = std::max(first, 25);
    m_splitter->setSizes({first, std::max(25, cy - h - first)});
}

CPalettePane* CSplitPalettePane::PaneOf(int paletteId) const
{
    if (m_upper->Palette(paletteId)) return m_upper;
    if (m_lower->Palette(paletteId)) return m_lower;
    return nullptr;
}

void CSplitPalettePane::CycleColumns()
{
    // The remainder lies between 0 and 4, so the result stays between 3 and 7: from 5, 6 % 5 + 3 =
    // 4, and from 3, 4 % 5 + 3 = 7. The starting value of 5 matches the one the panes set in their
    // constructor.
    m_columns = ((m_columns + 1) % 5) + 3;
    m_upper->SetPaletteColumns(m_columns);
    m_lower->SetPaletteColumns(m_columns);
}

COrnamentPalette* CSplitPalettePane::OrnamentPalette() const
{
    // The lower pane's floating copy may be of another palette, such as Phrasing. The cast then
    // gives null and the docked ornament palette is used, or null if that was not created.
    if (m_lower->FloatingCopy())
        if (auto* copy = dynamic_cast<COrnamentPalette*>(m_lower->FloatingCopy()->widget())) return copy;
    return dynamic_cast<COrnamentPalette*>(m_lower->Palette(cmd::kPaletteOrnaments));
}
