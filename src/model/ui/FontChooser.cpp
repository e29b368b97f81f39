#include "model/ui/FontChooser.h"

#include "model/fonts/FontRecords.h"

#include <QFont>
#include <QFontDialog>

#include <algorithm>
#include <cmath>

namespace {

QString Face(const LOGFONTW& lf)
{
    const std::u16string_view face = lf.FaceView();
    return QString::fromUtf16(face.data(), qsizetype(face.size()));
}

CString FromQString(const QString& s)
{
    return CString(s.toStdString());
}

// The point size the dialog gives, in tenths of a point (at least one point).
int ChosenSizeTenths(const QFont& f)
{
    return std::max(10, static_cast<int>(std::lround(f.pointSizeF() * 10)));
}

bool RunDialog(QFont& font, QWidget* parent)
{
    QFontDialog dialog(font, parent);
    dialog.setWindowTitle("Font");
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) return false;
    font = dialog.selectedFont();
    return true;
}

} // namespace

QFont DialogFont(const dfLogFont& record)
{
    QFont f(Face(record.m_lf));
    f.setPointSizeF(std::max<LONG>(10, record.m_size) / 10.0);
    if (record.m_lf.lfWeight > 0)
        f.setWeight(static_cast<QFont::Weight>(std::clamp<LONG>(record.m_lf.lfWeight, 100, 900)));
    f.setItalic(record.m_lf.lfItalic != 0);
    f.setUnderline(record.m_lf.lfUnderline != 0);
    f.setStrikeOut(record.m_lf.lfStrikeOut != 0);
    return f;
}

bool ChooseFont(dfLogFont& record, QWidget* parent)
{
    QFont f = DialogFont(record);
    if (!RunDialog(f, parent)) return false;
    LOGFONTW lf = record.m_lf;
    lf.SetFaceName(FromQString(f.family()));
    lf.lfHeight = record.GetDialogHeight();
    lf.lfWeight = f.weight();
    lf.lfItalic = f.italic() ? 1 : 0;
    lf.lfUnderline = f.underline() ? 1 : 0;
    lf.lfStrikeOut = f.strikeOut() ? 1 : 0;
    record.ApplyChosenFont(lf, ChosenSizeTenths(f), record.m_color);
    return true;
}

bool ChooseFont(CNotationFont& record, QWidget* parent)
{
    QFont f(QString::fromStdString(record.m_face.ToUtf8()));
    f.setPointSizeF(std::max<LONG>(10, record.m_size) / 10.0);
    if (!RunDialog(f, parent)) return false;
    LOGFONTW lf = record.m_lf;
    lf.SetFaceName(FromQString(f.family()));
    lf.lfHeight = record.GetDialogHeight();
    lf.lfWeight = f.weight();
    record.ApplyChosenFont(lf, ChosenSizeTenths(f));
    return true;
}
