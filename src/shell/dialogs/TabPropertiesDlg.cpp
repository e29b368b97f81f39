/*
 * Collects the options for formatting a tablature. The constructor builds the controls with fixed
 * starting values, and OnOK gathers their states into m_properties, which the caller can rely on
 * only after OK. List choices are kept as positions, not as the texts shown.
 */
#include "shell/dialogs/TabPropertiesDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QComboBox* List(QWidget* parent, const QStringList& items)
{
    auto* box = new QComboBox(parent);
    box->addItems(items);
    box->setCurrentIndex(0);
    return box;
}

} // namespace

CTabPropertiesDlg::CTabPropertiesDlg(const QString& pieceName, QWidget* parent)
    : CDialogBg(kTemplateId, parent, kBitmapSmallPattern, RGB(240, 240, 240))
{
    setWindowTitle("Tab formatting options");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_piece = new QLineEdit(pieceName, this);
    form->addRow("Piece:", m_piece);
    layout->addLayout(form);
    // Adds one check box below the last, so the order of the calls is the order on screen.
    const auto check = [this, layout](const char* text) {
        auto* box = new QCheckBox(text, this);
        layout->addWidget(box);
        return box;
    };
    m_baroque = check("Baroque style");
    m_landscape = check("Landscape orientation");
    m_pageBreaks = check("Force page breaks");
    m_barNumbers = check("Bar numbers");
    m_onLines = check("Print on lines");
    m_italian = check("Italian tablature mode");
    m_allSections = check("Export all sections");
    auto* lists = new QFormLayout;
    // OnOK stores the index of the chosen entry, so reordering or inserting entries changes what a
    // stored number means. In "Stave lines:" the entry "6" is 0, "4" is 1 and "5" is 2.
    m_flags = List(
        this, {"Default", "English (Board style)", "Modern style", "Renaissance", "Thin line ", "Ostrel style", ""});
    m_staveLines = List(this, {"6", "4", "5", ""});
    m_styles = List(this, {"Default", "Ferrand", "Gilmorey", "Tarn"});
    m_fontSize = List(this, {"100%", "94%", "88%", "77%", "66%"});
    lists->addRow("Flags:", m_flags);
    lists->addRow("Stave lines:", m_staveLines);
    lists->addRow("Styles:", m_styles);
    lists->addRow("Font size:", m_fontSize);
    layout->addLayout(lists);
    AddOkCancel(layout);
}

// Reads the field directly, so it gives the current text whether or not OK was pressed; the name
// is not put into m_properties.
QString CTabPropertiesDlg::PieceName() const
{
    return m_piece->text();
}

bool CTabPropertiesDlg::OnOK()
{
    // Built as a fresh local and assigned in one step, so nothing from an earlier m_properties
    // carries over.
    CTabProperties p;
    p.baroque = m_baroque->isChecked();
    p.landscape = m_landscape->isChecked();
    p.forcePageBreaks = m_pageBreaks->isChecked();
    p.barNumbers = m_barNumbers->isChecked();
    p.printOnLines = m_onLines->isChecked();
    p.italian = m_italian->isChecked();
    p.allSections = m_allSections->isChecked();
    p.flags = m_flags->currentIndex();
    p.staveLines = m_staveLines->currentIndex();
    p.styles = m_styles->currentIndex();
    p.fontSize = m_fontSize->currentIndex();
    m_properties = p;
    return true;
}
