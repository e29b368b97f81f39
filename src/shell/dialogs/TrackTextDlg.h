#pragma once
// "Track text settings": a page block's text, font, fine size, display
// switches and position. EditTrackText runs it on a block; true after OK.
#include "framework/ui/DialogBase.h"
#include "model/blocks/TrackText.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QSlider;

class CTrackTextDlg : public CDialogBg {
public:
    explicit CTrackTextDlg(QWidget* parent = nullptr);

    // Values the dialog edits; set before it runs, read after OK.
    dfLogFont m_font;
    CString m_text;
    int m_x = 0, m_y = 0;
    bool m_visible = true, m_border = false, m_shaded = false, m_centered = false;
    int m_fine = 0;

    void LoadFrom(const CTrackText& block);
    void StoreInto(CTrackText& block) const;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    QPlainTextEdit* m_textEdit = nullptr;
    QSlider* m_fineSlider = nullptr;
    QLineEdit* m_fineShown = nullptr;
    QCheckBox *m_visibleBox = nullptr, *m_borderBox = nullptr, *m_shadedBox = nullptr, *m_centeredBox = nullptr;
    QLineEdit *m_xEdit = nullptr, *m_yEdit = nullptr;
};

bool EditTrackText(CTrackText& block, QWidget* parent = nullptr);
