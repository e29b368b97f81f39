#pragma once
// The bases of every dialog, property page and property sheet of the
// program: a patterned or plain background, switched for the whole program
// by one setting, accessible names for every control, and OK and Cancel.
//
// Writing a dialog on them:
//   class CTempoDlg : public CDialogBg {
//   public:
//       explicit CTempoDlg(QWidget* parent = nullptr)
//           : CDialogBg(732, parent, kBitmapSmallPattern, RGB(240, 240, 240))
//       {
//           setWindowTitle("Tempo");
//           auto* layout = new QVBoxLayout(this);
//           auto* form = new QFormLayout;
//           m_tempo = new QSpinBox(this);
//           form->addRow("Tempo:", m_tempo);    // the label names the spin box
//           layout->addLayout(form);
//           AddOkCancel(layout);                 // OK accepts, Cancel rejects
//       }
//   protected:
//       void OnInitDialog() override { /* fields into controls */ }
//       bool OnOK() override { /* controls into fields; false keeps it open */ }
//   };
// Build the controls in the constructor. OnInitDialog runs once, when the
// window is first shown (as exec() does); after it every control that has no
// accessible name gets one from its caption: a button's or check box's
// text, a group box's title, a label's text, or for an edit, spin box or
// list the text of the label that is its buddy or its form-row label
// (without '&' and a trailing ':'). Give a control without any caption a
// name of its own with setAccessibleName. Tests find controls with
// FindControl<T>(dialog, "name").
//
// A property sheet holds CPropPageBg pages, as tabs with OK and Cancel, or
// in wizard mode one after the other with Back, Next, Finish and Cancel. A
// page learns of its life through OnInitDialog (first shown), OnSetActive,
// OnKillActive (false keeps the user on the page), OnWizardFinish and
// OnDestroy (the sheet has closed, after OK and after Cancel alike, for
// every page that had been shown).
#include "framework/core/Types.h"

#include <QBrush>
#include <QDialog>
#include <QImage>
#include <QString>
#include <QWidget>

#include <vector>

class QBoxLayout;
class QDialogButtonBox;
class QPushButton;
class QStackedWidget;
class QTabWidget;

// The two background bitmaps of the dialogs.
inline constexpr unsigned kBitmapSmallPattern = 709; // 130 by 111, 8 bits a pixel
inline constexpr unsigned kBitmapPattern = 713;      // 128 by 128, 24 bits a pixel
// A bitmap resource by its id; a null image for 0 and unknown ids.
QImage LoadBitmapResource(unsigned id);

// The program's patterned-background switch lives in the application
// object; it hands its address here. Read at every paint, so a change shows
// in the next dialog painted. No switch (null) reads as off.
void SetDialogBackgroundSwitch(const int* value);
bool DialogBackgroundsOn();

// What a control asks its dialog for its colour.
enum class CtlColor { kMsgBox = 0, kEdit = 1, kListBox = 2, kButton = 3, kDlg = 4, kScrollBar = 5, kStatic = 6 };
// The answer: the brush to paint with (null: the system's own colours) and
// whether text goes on a transparent background.
struct CtlColorAnswer {
    const QBrush* brush = nullptr;
    bool transparent = false;
};

// Accessible names for every control under root that has none (see above).
void NameControls(QWidget* root);
// The controls under root (root itself included) that still have no
// accessible name.
std::vector<QWidget*> UnnamedControls(QWidget* root);
// The first widget of type T under root whose accessible name is name.
QWidget* FindControlWidget(QWidget* root, const QString& name, const char* className);
template <class T> T* FindControl(QWidget* root, const QString& name)
{
    return qobject_cast<T*>(FindControlWidget(root, name, T::staticMetaObject.className()));
}
// An OK and a Cancel button at the end of layout, accepting and rejecting
// dialog; the box is returned for extra buttons.
QDialogButtonBox* AddOkCancel(QDialog* dialog, QBoxLayout* layout);
// The colour chooser started on colour; false (colour unchanged) when cancelled.
bool PickColour(COLORREF& colour, QWidget* parent);

class CDialogBg : public QDialog {
public:
    // templateId names the dialog; the bitmap (0 for none) and the colour
    // make the brushes, at once.
    CDialogBg(int templateId, QWidget* parent, unsigned bitmapId, COLORREF color);

    int TemplateId() const { return m_templateId; }
    // Runs the dialog modally: QDialog::Accepted after OK, Rejected after Cancel.
    int DoModal() { return exec(); }
    CtlColorAnswer OnCtlColor(CtlColor kind) const;
    const QBrush& PatternBrush() const { return m_patternBrush; }
    const QBrush& SolidBrush() const { return m_solidBrush; }
    QDialogButtonBox* AddOkCancel(QBoxLayout* layout) { return ::AddOkCancel(this, layout); }
    // OK: closes when OnOK takes the values.
    void accept() override;

protected:
    virtual void OnInitDialog() {}
    // OK pressed: false keeps the dialog open (a value was refused).
    virtual bool OnOK() { return true; }
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    int m_templateId;
    QImage m_bitmap;
    QBrush m_patternBrush;
    QBrush m_solidBrush;
    bool m_initialised = false;
};

class CPropSheetBg;

class CPropPageBg : public QWidget {
public:
    // The brushes are made when the page is first shown.
    CPropPageBg(int templateId, unsigned bitmapId);

    int TemplateId() const { return m_templateId; }
    CtlColorAnswer OnCtlColor(CtlColor kind) const;
    const QBrush& PatternBrush() const { return m_patternBrush; }
    const QBrush& SolidBrush() const { return m_solidBrush; }
    bool Initialised() const { return m_initialised; }
    CPropSheetBg* Sheet() const { return m_sheet; }

    virtual void OnSetActive() {}
    // Shows again what the page edits, once it has been shown: for a page
    // whose object was replaced under it.
    void Reload()
    {
        if (m_initialised) OnInitDialog();
    }
    // Leaving the page (another page, Next, Back, OK, Finish): false keeps
    // the user on it.
    virtual bool OnKillActive() { return true; }
    // Finish pressed on the last page (after OnKillActive): false keeps the sheet open.
    virtual bool OnWizardFinish() { return true; }
    // The sheet has closed; the page's window is going.
    virtual void OnDestroy() {}

protected:
    // Makes the brushes (once), then whatever the page adds; call the base first.
    virtual void OnInitDialog();
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    friend class CPropSheetBg;
    void EnsureInitialised();
    void ApplyBackground();

    int m_templateId;
    QImage m_bitmap;
    QBrush m_patternBrush;
    QBrush m_solidBrush;
    unsigned m_bitmapId;
    int m_useBackground = 1;
    bool m_initialised = false;
    CPropSheetBg* m_sheet = nullptr;
};

class CPropSheetBg : public QDialog {
public:
    // The instrument sheet: caption "Instrument", tabs, the first page first.
    CPropSheetBg();
    // The document wizard: caption "Corvin Document Wizard", wizard mode,
    // startPage first.
    explicit CPropSheetBg(int startPage);
    ~CPropSheetBg() override;

    // The sheet owns its pages.
    void AddPage(CPropPageBg* page);
    int GetPageCount() const { return int(m_pages.size()); }
    CPropPageBg* GetPage(int index) const { return m_pages[size_t(index)]; }
    int GetActiveIndex() const { return m_active; }
    CPropPageBg* GetActivePage() const { return m_active >= 0 ? m_pages[size_t(m_active)] : nullptr; }
    // Shows page index (asking the current page first); false when it stays.
    bool SetActivePage(int index);
    bool IsWizard() const { return m_wizard; }
    void SetWizardMode();
    void SetTitle(const QString& title) { setWindowTitle(title); }
    int DoModal() { return exec(); }

    CtlColorAnswer OnCtlColor(CtlColor kind) const;
    const QBrush& PatternBrush() const { return m_patternBrush; }
    const QBrush& SolidBrush() const { return m_solidBrush; }

    // Wizard steps, as the buttons do them.
    bool Next();
    bool Back();
    bool Finish();
    // OK (or Finish in a wizard), asking the active page first.
    void accept() override;

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void done(int result) override;

private:
    void Build();
    void UpdateButtons();
    void Activate(int index);

    QImage m_bitmap;
    QBrush m_patternBrush;
    QBrush m_solidBrush;
    int m_useBackground = 1;
    bool m_wizard = false;
    int m_startPage = 0;
    int m_active = -1;
    QWidget* m_body = nullptr;
    bool m_initialised = false;
    bool m_switching = false;
    std::vector<CPropPageBg*> m_pages;
    QTabWidget* m_tabs = nullptr;
    QStackedWidget* m_stack = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    QPushButton *m_back = nullptr, *m_next = nullptr, *m_finish = nullptr;
};
